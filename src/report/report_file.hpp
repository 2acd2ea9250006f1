// Saving the report's bytes to the file the operator named, with every failure caught and
// told in the program's own words instead of ending the program.
#pragma once

#include <string>
#include <string_view>

#include "system/files.hpp"

namespace korvelin::report {

/// Writes text to the file of that UTF-8 name, used as given: no directory or suffix is
/// added; it may name a device. An existing report is replaced only by a complete new one,
/// and a run journal never. False with the failure's message in error when it could not; a
/// failure leaves any file of that name as it was.
bool saveFile(system::FileSystem& files, const std::string& name, std::string_view text,
              std::string* error);

}  // namespace korvelin::report
