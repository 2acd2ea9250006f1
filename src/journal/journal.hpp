// The run journal as the program writes it: a new file at every start key, one line per
// event written before the event shows on the screen, made durable once per pass of the wait.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "console/console.hpp"
#include "console/files.hpp"
#include "run/run.hpp"

namespace korvelin::journal {

/// The file operations and the calendar time the journal uses; tests put their own in.
struct JournalFiles {
  /// Creates a new file (never replacing one).
  std::function<std::unique_ptr<console::AppendFile>(const std::string&, console::FileFailure&)>
      create = console::createAppendFile;
  /// Opens an existing file at its end.
  std::function<std::unique_ptr<console::AppendFile>(const std::string&, console::FileFailure&)>
      open = console::openAppendFile;
  /// Makes a directory and its parents; false when it cannot.
  std::function<bool(const std::string&)> makeDirectories;
  /// The calendar time that names a new journal.
  std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

/// The journal's file name for a moment of local time: korvelin-journal-YYYYMMDD-HHMMSS.txt.
std::string journalFileName(const std::tm& local);

/// The journal of the current run, an observer of the run model's operations. Every event is
/// one line appended with one write; a failure stops the journal for the rest of the run and
/// leaves a notice, and timing goes on.
class Journal final : public run::RunObserver {
 public:
  /// A journal that reads the console's clock for the events that carry no clock value of
  /// their own and shows its notices there; new journals go to the working directory, or to
  /// fallbackDirectory when it takes none.
  Journal(console::Console& console, std::string fallbackDirectory, JournalFiles files = {});

  /// A new journal with the set-up and the start: the run's units, track length and
  /// identifiers as they stand.
  void runStarted(const run::RunModel& run) override;
  void carPressed(const run::RunModel& run, int car, float clock) override;
  void pressWithdrawn(const run::RunModel& run, int car, float clock) override;
  void runFinished(const run::RunModel& run) override;
  void identifierChanged(const run::RunModel& run, int car) override;
  void trackLengthChanged(const run::RunModel& run) override;
  /// The run's report was saved under name.
  void reportSaved(const std::string& name);
  /// The program ends through its quit question.
  void programQuit();

  /// Continues the journal at path after a restart, with a line that says so; a last line
  /// cut off in its write (tornLastLine) is first ended and marked as torn. False (and a
  /// notice) when the file cannot be opened.
  bool continueJournal(const std::string& path, bool tornLastLine = false);

  /// Makes the lines written since the last sync durable; nothing when none were written.
  void sync();

  /// The journal's path; empty while there is none.
  const std::string& path() const { return path_; }
  /// Whether lines still reach the journal.
  bool writing() const { return file_ != nullptr; }
  /// The number of syncs so far.
  long syncCount() const { return syncs_; }

  /// A notice for the operator that has not been shown yet (where the journal went, or that
  /// it stopped), taken out; empty when there is none.
  std::string takeNotice();

  /// What the console's wait does before it blocks: sync, then show a waiting notice on row 2,
  /// which no screen of the program uses, without moving the cursor.
  void beforeBlocking();

 private:
  void append(const std::string& line);
  void stop(console::FileFailure failure);
  std::unique_ptr<console::AppendFile> createIn(const std::string& directory, const std::tm& local,
                                                std::string& path, console::FileFailure& failure);

  console::Console& console_;
  std::string fallbackDirectory_;
  JournalFiles files_;
  std::unique_ptr<console::AppendFile> file_;
  std::string path_;
  std::string notice_;
  bool unsynced_ = false;
  long syncs_ = 0;
};

}  // namespace korvelin::journal
