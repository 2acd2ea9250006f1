// The run korvelin-live shows: the newest journal in a directory, read again whenever it
// changes, and the next one as soon as the start key of the next run creates it.
#pragma once

#include <string>

#include "journal/journal_reader.hpp"
#include "run/run.hpp"
#include "system/files.hpp"

namespace korvelin::live {

class JournalFollower {
 public:
  /// Follows the journals of directory (empty: the working directory), read through files.
  JournalFollower(system::FileSystem& files, std::string directory);

  /// Looks at the directory again: true when the journal followed or its content changed.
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
  /// Why the journal cannot be read, if it cannot; the run then stays as it was.
  const std::string& error() const { return error_; }

 private:
  system::FileSystem* files_;
  std::string directory_;
  std::string name_;
  std::string text_;
  std::string error_;
  journal::JournalRun journal_;
  mutable std::string csv_;
  mutable bool csvStale_ = false;  // the journal changed since csv_ was made
};

}  // namespace korvelin::live
