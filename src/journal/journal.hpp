// The run journal as the program writes it: a new file at every start key, one line per
// event written before the event shows on the screen, made durable once per pass of the wait
// by a thread of its own.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/background_sync.hpp"
#include "run/run.hpp"
#include "system/clock.hpp"
#include "system/files.hpp"

namespace korvelin::journal {

/// The prefix of every journal's file name: korvelin-journal-YYYYMMDD-HHMMSS.txt, with "-2",
/// "-3" ... before ".txt" for a second and third run started in the same second.
inline constexpr std::string_view kJournalNamePrefix = "korvelin-journal-";

/// The journals in a directory ("" for the working directory), newest first: by the date and
/// time of their names, then by the number after a taken name. A file that is not named as a
/// journal is not listed.
std::vector<std::string> journalsNewestFirst(system::FileSystem& files,
                                             const std::string& directory);

/// The part of a journal's text that a continuation starts with: all of it up to its last
/// line end, a last line cut off in its write left out.
std::string_view continuedText(std::string_view text);

/// The journal that holds the run of the journal at path, whose text is text: a continuation
/// in the working or the state directory (made by a resume that could not append to it: the
/// whole lines of text, then a note naming the journal it continues, then the later events),
/// followed to the last of such continuations; path itself when none goes on from it.
std::string journalHoldingRun(system::FileSystem& files, const std::string& path,
                              std::string_view text);

/// The journal of the current run, an observer of the run model's operations. Every event is
/// one line appended with one write; a failure stops the journal for the rest of the run and
/// leaves a notice, and timing goes on.
class Journal final : public run::RunObserver {
 public:
  /// A journal that reads clock (the console's) for the events that carry no clock value of
  /// their own; new journals go to the working directory, or to the state directory of files
  /// when it takes none. now gives the calendar time that names a new journal (the system's
  /// when empty).
  Journal(system::Clock& clock, system::FileSystem& files,
          std::function<std::time_t()> now = {});

  /// A new journal with the set-up and the start: the run's units, track length,
  /// identifiers and session as they stand.
  void runStarted(const run::RunModel& run) override;
  void carPressed(const run::RunModel& run, int car, float clock) override;
  void pressWithdrawn(const run::RunModel& run, int car, float clock) override;
  void lapSplit(const run::RunModel& run, int car, float clock) override;
  void pitEntered(const run::RunModel& run, int car, float clock) override;
  void pitLeft(const run::RunModel& run, int car, float clock) override;
  void pitMarkWithdrawn(const run::RunModel& run, int car, float clock) override;
  void runFinished(const run::RunModel& run) override;
  void runReopened(const run::RunModel& run, float finishClock) override;
  void identifierChanged(const run::RunModel& run, int car) override;
  void trackLengthChanged(const run::RunModel& run) override;
  /// The run's report was saved under name.
  void reportSaved(const std::string& name);
  /// Names the day's meeting and run that every journal made from now on holds, as its notes
  /// "# meeting: NAME" and "# run: NAME" below its first line; a line break in a name is a
  /// blank there.
  void nameRun(const std::string& meeting, const std::string& run);
  /// korvelin-live serves the run on port, and the RMonitor feed on feedPort when it runs.
  void liveServed(int port, std::optional<int> feedPort);
  /// The program ends through its quit question.
  void programQuit();

  /// Continues the journal at path after a restart, with a line that says so; a last line
  /// cut off in its write (tornLastLine) is first ended and marked as torn. file is the
  /// journal already opened (and locked) for appending, or null to open it here. A journal
  /// that cannot be appended to (a full disk, a read-only medium) goes on in a continuation:
  /// a new journal, made where a new run's would be, that starts with the whole of its text
  /// and the resumed line, with a notice of where it is. False (and a notice) when there is
  /// no journal to go on in.
  bool continueJournal(const std::string& path, bool tornLastLine = false,
                       std::unique_ptr<system::AppendFile> file = nullptr);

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
  /// the last one, which the journal's thread starts at once, then gives the waiting notice
  /// (empty when there is none), which the caller shows on the status line. A sync that failed stops the journal here, at the next pass.
  std::string beforeBlocking();

 private:
  void append(const std::string& line);
  void requestSync();
  void stopIfSyncFailed();
  void stop(system::FileFailure failure);
  // Makes a new journal under a name of stem that starts with opening; false with failure
  // set when no place takes it.
  bool createJournal(const std::string& stem, const std::string& opening,
                     system::FileFailure* failure);
  // Goes on with the run of the journal at path, which could not be appended to (why), in a
  // continuation; false when none could be made.
  bool continueElsewhere(const std::string& path, system::FileFailure why);

  system::Clock& clock_;
  system::FileSystem& files_;
  std::function<std::time_t()> now_;
  std::unique_ptr<system::AppendFile> file_;
  std::string path_;
  std::string notice_;
  std::string runNotes_;  // the notes naming the meeting and the run, each with its LF
  bool unsynced_ = false;
  long syncs_ = 0;
  // Declared after the file, so that it ends first: the syncs asked for are done and the
  // thread has ended before the file closes.
  BackgroundSync syncer_;
};

}  // namespace korvelin::journal
