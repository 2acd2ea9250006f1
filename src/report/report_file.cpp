#include "report/report_file.hpp"

#include "console/files.hpp"
#include "console/input/cp437.hpp"

namespace korvelin::report {

std::string saveFile(std::string_view typedName, std::string_view text) {
  // The keyboard types code page 437; every other program reads the file system's names as
  // UTF-8, so a typed é must reach it as é and not as the code page's byte 0x82.
  const console::FileFailure failure = console::replaceFile(console::cp437ToUtf8(typedName), text);
  return std::string(console::fileFailureMessage(failure));
}

}  // namespace korvelin::report
