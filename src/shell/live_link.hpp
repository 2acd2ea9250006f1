// The timer's side of `korvelin --live`: korvelin-live started beside the program, and the
// status line's live line, which gives the page's address or says that the server stopped. The timer
// only starts the server and reads its output; it never waits for it, and nothing the server
// does can stop the timing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/status_line.hpp"
#include "system/child_process.hpp"

namespace korvelin::shell {

/// The port korvelin-live listens on when --live names none.
inline constexpr int kDefaultLivePort = 8080;
/// The port of the RMonitor feed when --rmonitor names none.
inline constexpr int kDefaultFeedPort = 50000;

class LiveLink {
 public:
  /// Follows child, or tells why there is none (startError).
  LiveLink(std::unique_ptr<system::ChildProcess> child, std::string startError);

  /// Starts korvelin-live from the program's folder on port, following the working directory
  /// and ending with this process; with feedPort it also serves the RMonitor feed on that
  /// port (0: one the system picks).
  static std::unique_ptr<LiveLink> start(int port, std::optional<int> feedPort = std::nullopt);

  /// The line for row 2 now: "Live: http://ADDRESS:PORT/", "Live: starting", or
  /// "Live stopped: " and why. When the system picked the feed's port, the operator has no
  /// other way to learn it: the feed's "RMonitor: ADDRESS:PORT" follows the page's address.
  std::string status();

  /// Gives line status() as its live line; the server's stop is also a notice of its own,
  /// over the race's state for the notice's time.
  void update(console::StatusLine& line);

 private:
  std::unique_ptr<system::ChildProcess> child_;
  std::string output_;   // what the server wrote and is not yet a whole line
  std::string address_;  // its "Live: ..." line
  std::string feed_;     // its "RMonitor: ..." line
  bool showFeed_ = false;  // the feed's port was the system's pick
  std::string failure_;  // its last error line, or why it could not start
  bool stopped_ = false;  // the server's stop has been given as a notice
};

}  // namespace korvelin::shell
