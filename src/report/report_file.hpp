// Saving the report's bytes to the file the operator named, with every failure caught and
// told in the program's own words instead of ending the program.
#pragma once

#include <string>
#include <string_view>

namespace korvelin::report {

/// Writes text to the file of the name the operator typed (code page 437 text, used as typed
/// but for its encoding: no directory or suffix is added; it may name a device). An existing
/// report is replaced only by a complete new one. Returns the empty text on success,
/// otherwise the failure's message; a failure leaves any file of that name as it was.
std::string saveFile(std::string_view typedName, std::string_view text);

}  // namespace korvelin::report
