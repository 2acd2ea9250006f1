// The timer's side of `korvelin --speak`: korvelin-speak started beside the program and told
// through its standard input which journal to follow. The timer never waits for speech; the
// speaker's stop is said on row 2, and nothing it does can reach the timing.
#pragma once

#include <memory>
#include <string>

#include "console/status_line.hpp"
#include "system/child_process.hpp"

namespace korvelin::shell {

/// What korvelin --speak asks of the speaker.
struct SpeakRequest {
  std::string what;   ///< --speak's comma list; empty: the speaker's default.
  std::string voice;  ///< --voice; empty: the system's default.
  int rate = 0;       ///< --rate, words a minute; 0: the voice's own.
};

class SpeakLink {
 public:
  /// Follows child, or tells why there is none (startError).
  SpeakLink(std::unique_ptr<system::ChildProcess> child, std::string startError);

  /// Starts korvelin-speak from the program's folder, saying what request asks in its voice,
  /// ending with this process.
  static std::unique_ptr<SpeakLink> start(const SpeakRequest& request);

  /// Has the speaker follow the journal at path from now on.
  void follow(const std::string& path);
  /// Whether the speaker still runs; never waits.
  bool running();
  /// Why the speaker stopped: its last error line, or that it ended.
  std::string failure();
  /// Once the speaker has stopped: a notice of its own the first time, and "Speak stopped" at
  /// the end of row 2 from then on, after the live page's line when there is one (live).
  void update(console::StatusLine& line, const std::string& live);

 private:
  std::unique_ptr<system::ChildProcess> child_;
  std::string told_;     // the last line handed to the speaker
  std::string output_;   // what it wrote and is not yet a whole line
  std::string failure_;  // its last error line, or why it could not start
  bool stopped_ = false;  // the stop has been given as a notice
};

}  // namespace korvelin::shell
