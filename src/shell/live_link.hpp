// The timer's side of `korvelin --live`: korvelin-live started beside the program, told
// through its standard input which journal to follow and what the coming session is, and the
// status line's live line, which gives the page's address or says that the server stopped.
// The timer only starts the server, writes it lines and reads its output; it never waits for
// it, and nothing the server does can stop the timing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/status_line.hpp"
#include "run/run.hpp"
#include "system/child_process.hpp"

namespace korvelin::shell {

/// The port korvelin-live listens on when --live names none.
inline constexpr int kDefaultLivePort = 8080;
/// The port of the RMonitor feed when --rmonitor names none.
inline constexpr int kDefaultFeedPort = 50000;

/// The ports the server reported once listening.
struct LivePorts {
  int page = 0;               ///< The page's.
  std::optional<int> feed;    ///< The RMonitor feed's, when it runs.
};

class LiveLink {
 public:
  /// Follows child, or tells why there is none (startError); feedAsked: the child was asked
  /// for the RMonitor feed too.
  LiveLink(std::unique_ptr<system::ChildProcess> child, std::string startError,
           bool feedAsked = false);

  /// Starts korvelin-live from the program's folder on port, following the journal this
  /// link names and ending with this process; with feedPort it also serves the RMonitor feed
  /// on that port (0: one the system picks); a title, when not empty, heads its page and feed;
  /// an event file, when named, gives it the club's day.
  static std::unique_ptr<LiveLink> start(int port, std::optional<int> feedPort = std::nullopt,
                                         const std::string& title = {},
                                         const std::string& eventFile = {});

  /// The line for row 2 now: "Live: http://ADDRESS:PORT/", "Live: starting", or
  /// "Live stopped: " and why. When the system picked the feed's port, the operator has no
  /// other way to learn it: the feed's "RMonitor: ADDRESS:PORT" follows the page's address.
  std::string status();

  /// Has the server follow the journal at path (as this program names it), from now on.
  void follow(const std::string& path);
  /// Has the server show setUp as the session that the next start key begins.
  void showComing(const run::SetUp& setUp);

  /// The ports the server listens on, once it has said so (the feed's too, when it was asked
  /// for); empty before.
  std::optional<LivePorts> ports();

  /// Gives line status() as its live line; the server's stop is also a notice of its own,
  /// over the race's state for the notice's time.
  void update(console::StatusLine& line);

 private:
  // Hands line to the server unless it was the last one handed, and what is still unsent.
  void tell(const std::string& line);

  std::unique_ptr<system::ChildProcess> child_;
  std::string told_;     // the last line handed to the server
  bool feedAsked_ = false;  // the server was started with a feed
  std::string output_;   // what the server wrote and is not yet a whole line
  std::string address_;  // its "Live: ..." line
  std::string feed_;     // its "RMonitor: ..." line
  bool showFeed_ = false;  // the feed's port was the system's pick
  std::string failure_;  // its last error line, or why it could not start
  bool stopped_ = false;  // the server's stop has been given as a notice
};

}  // namespace korvelin::shell
