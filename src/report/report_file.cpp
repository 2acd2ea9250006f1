/*
 * Hands the text to the file system's replaceFile and, when that fails, puts the failure's message
 * in error, which is otherwise left alone.
 */
#include "report/report_file.hpp"

namespace korvelin::report {

bool saveFile(system::FileSystem& files, const std::string& name, std::string_view text,
              std::string* error) {
  system::FileFailure failure = system::FileFailure::kNone;
  if (files.replaceFile(name, text, &failure)) return true;
  *error = std::string(system::fileFailureMessage(failure));
  return false;
}

}  // namespace korvelin::report
