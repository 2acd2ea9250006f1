// The report file of main-menu key 8 and the lap statistics in it.
#pragma once

#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/files.hpp"
#include "run/run.hpp"

namespace korvelin::report {

/// The statistics of one car's laps.
struct LapStats {
  bool hasLaps = false;
  int lapsCounted = 0;
  float totalSeconds = 0;
  float fastestSeconds = 0;
  float slowestSeconds = 0;
  float averageSeconds = 0;
  float fastestSpeed = 0;
  float slowestSpeed = 0;
  float averageSpeed = 0;
};

/// A lap's seconds as the report counts them: the value its time text states (whole minutes,
/// then the seconds to three decimals, cut off), in single precision.
float shownLapSeconds(float seconds);

/// The statistics of one car over its completed laps. Counting stops before the first lap
/// that shows as 0:00.000.
LapStats lapStats(const run::Car& car, float trackLength);

/// The first title line of the report file.
inline constexpr std::string_view kReportTitle = "             LAP TIMING REPORT";

/// The prompt for the report's file name.
inline constexpr std::string_view kFileNamePrompt = "  TYPE IN THE COMPLETE FILE NAME, 'name.suf'";

/// The whole report file of the run, every line ending in CR LF: as many lap rows as the
/// largest lap count, speeds in the set-up's units.
std::string reportText(const run::RunModel& run);

/// Asks for a file name on the menu screen and writes the report there through files, with
/// name (in UTF-8) the name it was saved under. A failed save shows its message and keeps
/// everything, and gives false: the operator has been told. Ends with the main menu drawn
/// again.
bool writeReport(console::Console& console, console::FileSystem& files, const run::RunModel& run,
                 std::string* name);

}  // namespace korvelin::report
