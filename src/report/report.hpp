// The report file of main-menu key 8.
#pragma once

#include <string>
#include <string_view>

#include "run/run.hpp"

namespace korvelin::report {

/// The first title line of the report file.
inline constexpr std::string_view kReportTitle = "             LAP TIMING REPORT";

/// The prompt for the report's file name.
inline constexpr std::string_view kFileNamePrompt = "  TYPE IN THE COMPLETE FILE NAME, 'name.suf'";

/// The whole report file of the run, every line ending in CR LF: as many lap rows as the
/// largest lap count, speeds in the set-up's units.
std::string reportText(const run::RunModel& run);

}  // namespace korvelin::report
