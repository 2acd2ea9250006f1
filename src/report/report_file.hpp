// Writing the report's bytes to the file the operator named, with every failure caught and
// told in the program's own words instead of ending the program.
#pragma once

#include <string>
#include <string_view>

namespace korvelin::report {

/// The message shown for a failed save of an operating-system error code (errno).
std::string_view fileErrorMessage(int error);

/// Writes text to the file of that name, replacing one that exists or, without replace,
/// refusing to (EEXIST); every write, the flush to disk and the close are checked. Returns 0
/// or the operating system's error code. A file that a failure cut short keeps what reached it.
int writeFile(const std::string& name, std::string_view text, bool replace);

/// Creates or replaces the file of that name, used exactly as typed (it may name a device),
/// and writes text to it; every write, the flush to disk and the close are checked. Returns
/// the empty text on success, otherwise the failure's message. A file that a failure cut
/// short is closed and keeps what reached it.
std::string saveFile(const std::string& name, std::string_view text);

}  // namespace korvelin::report
