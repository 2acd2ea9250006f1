/*
 * Finds the decisions file from the journal's path, reads it up to a size limit and parses it;
 * either failure becomes one message starting with the path.
 */
#include "journal/decisions_file.hpp"

namespace korvelin::journal {

bool readDecisionsFile(system::FileSystem& files, const std::string& journalPath,
                       decisions::Decisions* decisions, std::string* error) {
  const std::string path = decisions::decisionsPath(journalPath);
  std::string text;
  system::FileFailure failure = system::FileFailure::kNone;
  if (!files.readFile(path, decisions::kMaxDecisionsBytes, &text, &failure)) {
    // Only a missing file counts as success, and the reset drops decisions the caller still held
    // from an earlier read.
    if (failure == system::FileFailure::kPathNotFound) {
      *decisions = decisions::Decisions{};
      return true;
    }
    *error = path + ": cannot be read: " + std::string(system::fileFailureMessage(failure));
    return false;
  }
  decisions::DecisionsError bad;
  if (!decisions::readDecisions(text, decisions, &bad)) {
    *error = path + ":" + std::to_string(bad.line) + ": " + bad.message;
    return false;
  }
  return true;
}

}  // namespace korvelin::journal
