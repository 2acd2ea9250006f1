// Reading a run journal back: every line checked, and the run rebuilt by the run model's own
// operations, as the program held it after the journal's last event.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "run/run.hpp"

namespace korvelin::journal {

/// A journal's run as the program held it after the last event.
struct JournalRun {
  run::RunModel model;        ///< The set-up after its last change, the cars, start and finish.
  bool quitAtEnd = false;     ///< The last event is the program's quit.
  bool tornLastLine = false;  ///< The last line has no line end and was left out.
};

/// The longest journal the program reads: far above a day's (the long day of eight cars at
/// 1,500 laps each is 339 KiB), and little enough to hold in memory.
inline constexpr std::size_t kMaxJournalBytes = std::size_t{64} << 20;

/// What reading a journal came to: the run, or the first line that could not be used.
struct ReadOutcome {
  std::optional<JournalRun> run;  ///< Set when the journal could be read.
  int errorLine = 0;              ///< The line of the error, 1 for the first.
  std::string error;              ///< What is wrong with that line.
  std::string warning;            ///< Set when an incomplete last line was left out.
};

/// Reads a whole journal. An incomplete last line (no line end: the program ended during its
/// write) is left out with a warning, and so is a line followed by a "torn" line; any other
/// fault is an error naming its line. Empty lines and lines starting with "#" are skipped.
ReadOutcome readJournal(std::string_view text);

}  // namespace korvelin::journal
