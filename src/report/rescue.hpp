// The rescue report: when the program is ended from outside, the laps of the current run go
// to a new file instead of being lost with the program's memory.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "run/run.hpp"
#include "system/files.hpp"

namespace korvelin::report {

/// The prefix of every rescue file's name: korvelin-rescue-YYYYMMDD-HHMMSS.txt.
inline constexpr std::string_view kRescueNamePrefix = "korvelin-rescue-";

/// Writes the report of the current run, with as many lap rows as the largest lap count now,
/// to a new file named after the local time at now, in the working directory or, when that
/// takes none, in the state directory of files; a file of that name is never replaced (a
/// further one gets "-2", "-3" ... before ".txt"). path is the file written, left empty when
/// the run has no lap to write. False with the failure's message in error when no place took
/// the file.
bool writeRescueReport(system::FileSystem& files, const run::RunModel& run, std::time_t now,
                       std::string* path, std::string* error);

}  // namespace korvelin::report
