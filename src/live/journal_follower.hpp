// The run korvelin-live shows: the journal last written to in its directories, or the one its
// timer names, read again whenever it changes, and the next one as soon as the start key of
// the next run creates it.
#pragma once

#include <string>
#include <vector>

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
  /// The journal followed is the one written to last that can be read (of equal times, the
  /// newest name): the run being timed, whatever the names say. One that cannot be read, or
  /// is no journal, is passed over for the one before it, so its name is never shown over
  /// another journal's run.
  bool look();

  /// The followed journal's file name; empty while the directory holds none.
  const std::string& name() const { return name_; }
  /// Its date, YYYY-MM-DD, from its name.
  std::string date() const;
  /// The journal's run as its last complete line leaves it; a run never started while there
  /// is no journal.
  const run::RunModel& run() const { return journal_.model; }
  /// The journal's text, as last read.
  const std::string& text() const { return text_; }
  /// Its laps as `korvelin --csv` writes them, worked out when first asked for after a change.
  const std::string& csv() const;
  /// Why no journal can be read, if none can; the run shown then stays as it was.
  const std::string& error() const { return error_; }

 private:
  system::FileSystem* files_;
  std::vector<std::string> directories_;
  bool told_ = false;    // the timer names the journal: the directories are not looked at
  std::string named_;    // the journal the timer named; empty before the first
  bool coming_ = false;  // the run shown is the coming session
  std::string path_;
  std::string name_;
  std::string text_;
  std::string error_;
  journal::JournalRun journal_;
  mutable std::string csv_;
  mutable bool csvStale_ = false;  // the journal changed since csv_ was made
};

}  // namespace korvelin::live
