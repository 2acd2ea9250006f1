// The rescue report: when the program is ended from outside, the laps of the current run go
// to a new file instead of being lost with the program's memory.
#pragma once

#include <ctime>
#include <string>

#include "run/run.hpp"

namespace korvelin::report {

/// The rescue file's name for a moment of local time: korvelin-rescue-YYYYMMDD-HHMMSS.txt.
std::string rescueFileName(const std::tm& local);

/// What writing the rescue report came to.
struct RescueOutcome {
  std::string path;   ///< The file written; empty when nothing was written.
  std::string error;  ///< The failure's message; empty when the file was written or not needed.
};

/// Writes the report of the current run, with as many lap rows as the largest lap count now,
/// to a new file in directory named after the local time at now; a file of that name is never
/// replaced (a further one gets "-2", "-3" ... before ".txt"). Writes nothing without a lap.
RescueOutcome writeRescueReport(const run::RunModel& run, const std::string& directory,
                                std::time_t now);

}  // namespace korvelin::report
