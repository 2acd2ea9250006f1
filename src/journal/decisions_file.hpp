// The decisions file beside a run's journal, read through the program's files: what every
// view of the run reads to apply race control's decisions.
#pragma once

#include <string>

#include "decisions/decisions.hpp"
#include "system/files.hpp"

namespace korvelin::journal {

/// Reads the decisions file beside the journal at journalPath into decisions; no file is no
/// decision. False with the message naming the file (and the line) in error when it cannot
/// be read, decisions left as they were.
bool readDecisionsFile(system::FileSystem& files, const std::string& journalPath,
                       decisions::Decisions* decisions, std::string* error);

}  // namespace korvelin::journal
