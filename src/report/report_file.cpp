#include "report/report_file.hpp"

namespace korvelin::report {

bool saveFile(console::FileSystem& files, const std::string& name, std::string_view text,
              std::string* error) {
  console::FileFailure failure = console::FileFailure::kNone;
  if (files.replaceFile(name, text, &failure)) return true;
  *error = std::string(console::fileFailureMessage(failure));
  return false;
}

}  // namespace korvelin::report
