// Main-menu key 8: the report saved under the name the operator types.
#pragma once

#include <string>

#include "console/console.hpp"
#include "run/run.hpp"
#include "system/files.hpp"

namespace korvelin::report {

/// Asks for a file name on the menu screen and writes the report there through files, with
/// name (in UTF-8) the name it was saved under. A failed save shows its message and keeps
/// everything, and gives false: the operator has been told. Ends with the main menu drawn
/// again.
bool writeReport(console::Console& console, system::FileSystem& files, const run::RunModel& run,
                 std::string* name);

}  // namespace korvelin::report
