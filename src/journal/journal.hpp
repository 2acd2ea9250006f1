// The run journal as the program writes it: a new file at every start key, one line per
// event written before the event shows on the screen, made durable once per pass of the wait
// by a thread of its own.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/files.hpp"
#include "journal/background_sync.hpp"
#include "run/run.hpp"

namespace korvelin::journal {

/// The prefix of every journal's file name: korvelin-journal-YYYYMMDD-HHMMSS.txt, with "-2",
/// "-3" ... before ".txt" for a second and third run started in the same second.
inline constexpr std::string_view kJournalNamePrefix = "korvelin-journal-";

/// The journals in a directory ("" for the working directory), newest first: by the date and
/// time of their names, then by the number after a taken name. A file that is not named as a
/// journal is not listed.
std::vector<std::string> journalsNewestFirst(console::FileSystem& files,
                                             const std::string& directory);

/// The journal of the current run, an observer of the run model's operations. Every event is
/// one line appended with one write; a failure stops the journal for the rest of the run and
/// leaves a notice, and timing goes on.
class Journal final : public run::RunObserver {
 public:
  /// A journal that reads the console's clock for the events that carry no clock value of
  /// their own and shows its notices there; new journals go to the working directory, or to
  /// the state directory of files when it takes none. now gives the calendar time that names
  /// a new journal (the system's when empty).
  Journal(console::Console& console, console::FileSystem& files,
          std::function<std::time_t()> now = {});

  /// A new journal with the set-up and the start: the run's units, track length,
  /// identifiers and session as they stand.
  void runStarted(const run::RunModel& run) override;
  void carPressed(const run::RunModel& run, int car, float clock) override;
  void pressWithdrawn(const run::RunModel& run, int car, float clock) override;
  void lapSplit(const run::RunModel& run, int car, float clock) override;
  void runFinished(const run::RunModel& run) override;
  void identifierChanged(const run::RunModel& run, int car) override;
  void trackLengthChanged(const run::RunModel& run) override;
  /// The run's report was saved under name.
  void reportSaved(const std::string& name);
  /// The program ends through its quit question.
  void programQuit();

  /// Continues the journal at path after a restart, with a line that says so; a last line
  /// cut off in its write (tornLastLine) is first ended and marked as torn. file is the
  /// journal already opened (and locked) for appending, or null to open it here. False (and
  /// a notice) when the file cannot be opened.
  bool continueJournal(const std::string& path, bool tornLastLine = false,
                       std::unique_ptr<console::AppendFile> file = nullptr);

  /// Makes every line written so far durable and waits until it is (a sync only when lines
  /// were written since the last one asked for).
  void sync();

  /// The journal's path; empty while there is none.
  const std::string& path() const { return path_; }
  /// Whether lines still reach the journal.
  bool writing() const { return file_ != nullptr; }
  /// The number of syncs asked for so far; those asked for while one was under way may have
  /// been done as one.
  long syncCount() const { return syncs_; }

  /// A notice for the operator that has not been shown yet (where the journal went, or that
  /// it stopped), taken out; empty when there is none.
  std::string takeNotice();

  /// What the console's wait does before it blocks: asks for a sync of what was written since
  /// the last one, which the journal's thread starts at once, and shows a waiting notice on
  /// row 2, which no screen of the program uses, without moving the cursor. A sync that failed
  /// stops the journal here, at the next pass.
  void beforeBlocking();

 private:
  void append(const std::string& line);
  void requestSync();
  void stopIfSyncFailed();
  void stop(console::FileFailure failure);

  console::Console& console_;
  console::FileSystem& files_;
  std::function<std::time_t()> now_;
  std::unique_ptr<console::AppendFile> file_;
  std::string path_;
  std::string notice_;
  bool unsynced_ = false;
  long syncs_ = 0;
  // Declared after the file, so that it ends first: the syncs asked for are done and the
  // thread has ended before the file closes.
  BackgroundSync syncer_;
};

}  // namespace korvelin::journal
