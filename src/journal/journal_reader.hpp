// Reading a run journal back: every line checked, and the run rebuilt by the run model's own
// operations, as the program held it after the journal's last event.
#pragma once

#include <cstddef>
#include <memory>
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
  std::string warning;        ///< Set with tornLastLine: which line was left out, and why.
  std::optional<int> livePort;  ///< The page's port of the last "live" line, if any.
  std::optional<int> feedPort;  ///< The RMonitor feed's port of that line, if it had one.
};

/// The longest journal the program reads: far above a day's (the long day of eight cars at
/// 1,500 laps each is 339 KiB), and little enough to hold in memory.
inline constexpr std::size_t kMaxJournalBytes = std::size_t{64} << 20;

/// The first line of a journal that could not be used.
struct JournalError {
  int line = 0;         ///< The line of the error, 1 for the first.
  std::string message;  ///< What is wrong with that line.
};

/// Whether the reader takes text, or the start of a text, for a journal: its first line that
/// is neither empty nor a "#" note (a byte order mark in front or not) opens with the format's
/// name, whatever version or fault follows. What the program never replaces.
bool readsAsJournal(std::string_view text);

/// Reads a journal as it is written: each part appended to it is taken in line by line, with
/// the checks and through the run model's operations that readJournal uses, which reads a
/// whole journal with it; so a journal read part by part gives the run read whole.
class JournalReader {
 public:
  JournalReader();
  ~JournalReader();
  JournalReader(JournalReader&&) noexcept;
  JournalReader& operator=(JournalReader&&) noexcept;

  /// What taking in a part came to.
  enum class Taken {
    kRead,       ///< Every complete line is in the run; a last line without its end waits.
    kFailed,     ///< A line cannot be used (*error names it); the reader is spent.
    kReadAgain,  ///< A "torn" line cancels the line taken in before it: read from the start.
  };

  /// Takes in the bytes that follow those taken before.
  Taken take(std::string_view bytes, JournalError* error);
  /// Whether the run's start has been read: before it the journal holds no run yet.
  bool started() const;
  /// The run as the last complete line leaves it.
  const JournalRun& run() const;
  /// Observer follows the run's operations from now on, as each line taken in makes them.
  void addObserver(run::RunObserver& observer);
  /// The complete lines taken in, notes and empty lines among them.
  int lines() const;
  /// Ends the reading of a whole journal: a line still waiting for its end is the torn last
  /// line; false with *error when the run never started.
  bool finish(JournalError* error);
  /// Moves the run out; the reader is spent.
  JournalRun release();

 private:
  struct Reading;
  std::unique_ptr<Reading> reading_;
};

/// Reads a whole journal into run. An incomplete last line (no line end: the program ended
/// during its write) is left out with the run's warning, and so is a line followed by a "torn"
/// line; any other fault is an error naming its line. Empty lines and lines starting with "#"
/// are skipped. False, with run left as it was, when the journal cannot be read.
bool readJournal(std::string_view text, JournalRun* run, JournalError* error);

/// The set-up that a set-up line's fields (setUpFields) give, read by the same rules as a
/// journal's; empty when they cannot be read.
std::optional<run::SetUp> readSetUpFields(std::string_view fields);

}  // namespace korvelin::journal
