// The run korvelin-live shows: the journal last written to in its directories, or the one its
// timer names, followed as it grows (only what was appended is read and applied), and the
// next one as soon as the start key of the next run creates it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decisions/decisions.hpp"
#include "journal/journal_reader.hpp"
#include "run/run.hpp"
#include "system/files.hpp"

namespace korvelin::live {

class JournalFollower {
 public:
  /// Follows the journals of directories ("" is the working directory), read through files.
  JournalFollower(system::FileSystem& files, std::vector<std::string> directories);

  /// Follows nothing of the directories from now on: only what the timer names, with
  /// followJournal or showComing.
  void followTimer() { told_ = true; }
  /// Follows the journal at path from now on, and no other: the timer's own, wherever it is,
  /// whatever else its directories hold.
  void followJournal(std::string path);
  /// Shows the run of setUp, not started, as the session the timer's next start key begins,
  /// until followJournal names a journal; nothing of the directories is followed after it.
  void showComing(const run::SetUp& setUp);
  /// Whether the run shown is the coming session of showComing.
  bool coming() const { return coming_; }

  /// Looks at the directories again: true when the journal followed or its content changed.
  /// The journal followed is read on from where the last look left it: its complete new lines
  /// go into the run; a line still being written waits for its end; a journal that shrank or
  /// whose bytes before that place changed (replaced) is read again from its start.
  /// The journal followed is the one written to last that can be read (of equal times, the
  /// newest name): the run being timed, whatever the names say. One that cannot be read, or
  /// is no journal, is passed over for the one before it, so its name is never shown over
  /// another journal's run.
  bool look();
  /// Looks at the decisions file beside the journal followed: true when the decisions changed.
  /// look() does this too.
  bool lookAtDecisions();

  /// The followed journal's file name; empty while the directory holds none.
  const std::string& name() const { return name_; }
  /// Its path, as its directory names it; empty while there is none.
  const std::string& path() const { return path_; }
  /// Its date, YYYY-MM-DD, from its name.
  std::string date() const;
  /// The journal's run as its last complete line leaves it; a run never started while there
  /// is no journal.
  const run::RunModel& run() const { return shown().model; }
  /// How many bytes of the followed journal have been read.
  std::uint64_t bytesRead() const { return read_; }
  /// How many times the followed journal was read from its start: a new journal, or one that
  /// shrank or was replaced.
  std::uint64_t readsFromStart() const { return readsFromStart_; }
  /// Its laps as `korvelin --csv` writes them, worked out when first asked for after a change.
  const std::string& csv() const;
  /// Race control's decisions on the run shown, from the decisions file beside its journal;
  /// none for a coming session or before a journal.
  const decisions::Decisions& decisions() const;
  /// Why no journal can be read, if none can; the run shown then stays as it was.
  const std::string& error() const { return error_; }

 private:
  system::FileSystem* files_;
  std::vector<std::string> directories_;
  // Reads the journal at path from its start; false, with *error, when it cannot.
  bool readFromStart(const std::string& path, const std::string& name, std::string* error);
  // Reads on where the last read of the followed journal ended: false when that is not
  // possible (the journal shrank, was replaced, or the new lines need a reading from the start).
  bool readOn(bool* changed);

  // The run shown: the coming session's, or the followed journal's.
  const journal::JournalRun& shown() const { return coming_ ? comingRun_ : reader_.run(); }
  // Forgets the journal read, so that the next look reads one from its start.
  void forgetJournal();

  bool told_ = false;    // the timer names the journal: the directories are not looked at
  std::string named_;    // the journal the timer named; empty before the first
  bool coming_ = false;  // the run shown is the coming session
  journal::JournalRun comingRun_;
  std::string path_;
  bool lookAtJournals();
  decisions::Decisions decisions_;
  std::string decisionsOf_;  // the journal whose decisions file decisions_ was read from
  std::optional<std::int64_t> decisionsWritten_;  // that file's write time at the reading
  std::string name_;
  std::string error_;
  journal::JournalReader reader_;
  bool readable_ = false;       // reader_ can take the journal's next part
  std::uint64_t read_ = 0;      // bytes of the followed journal read
  std::string lastBytes_;       // the last bytes read, to tell the same file grown from another
  std::uint64_t readsFromStart_ = 0;
  mutable std::string csv_;
  mutable bool csvStale_ = false;  // the journal changed since csv_ was made
};

}  // namespace korvelin::live
