// The report file of main-menu key 8 and the lap statistics in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/files.hpp"
#include "timing/timing_state.hpp"

namespace korvelin::report {

/// The statistics of one car's laps.
struct LapStats {
  bool hasLaps = false;
  float lapsCounted = 0;
  float totalSeconds = 0;
  float fastestSeconds = 0;
  float slowestSeconds = 0;
  float averageSeconds = 0;
  float fastestSpeed = 0;
  float slowestSpeed = 0;
  float averageSpeed = 0;
};

/// A lap line read back into seconds: the minutes are the digits in front of its colon
/// (characters 6 and 7 for a lap under 100 minutes), the seconds its last seven characters.
/// A line without a lap reads as 0.
float lapSecondsFromText(std::string_view line);

/// The number of lap rows for maxLapCount: the whole number nearest to it, 0 for none.
int lapRowCount(float maxLapCount);

/// The statistics of one car over its laps 1 to maxLapCount.
LapStats lapStats(const timing::CarTimer& car, float maxLapCount, float trackLength);

/// The first title line of the report file.
inline constexpr std::string_view kReportTitle = "             LAP TIMING REPORT";

/// The prompt for the report's file name.
inline constexpr std::string_view kFileNamePrompt = "  TYPE IN THE COMPLETE FILE NAME, 'name.suf'";

/// The whole report file of the timing state with maxLapCount lap rows, every line ending in
/// CR LF; speeds in kph for unitSystem +1 and in mph for -1.
std::string reportText(const timing::TimingState& state, float maxLapCount, std::int16_t unitSystem,
                       float trackLength);

/// Asks for a file name on the menu screen and writes the report there through files; a
/// failed save shows its message and keeps everything. Ends with the main menu drawn again.
/// Returns the name (in UTF-8) the report was saved under, or the empty text when it was not
/// saved.
std::string writeReport(console::Console& console, console::FileSystem& files,
                        const timing::TimingState& state, std::int16_t unitSystem,
                        float trackLength);

}  // namespace korvelin::report
