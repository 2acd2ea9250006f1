// The report file of main-menu key 8 and the lap statistics in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.hpp"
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

/// A lap line read back into seconds: the minutes before the colon and the seconds of the
/// line's last seven characters.
float lapSecondsFromText(std::string_view line);

/// The statistics of one car over its laps 1 to maxLapCount.
LapStats lapStats(const timing::CarTimer& car, float maxLapCount, float trackLength);

/// The whole report file of the timing state, every line ending in CR LF.
std::string reportText(const timing::TimingState& state, float maxLapCount,
                       std::int16_t unitSystem, float trackLength);

/// Asks for a file name on the menu screen and writes the report there; a failed save shows
/// its message and keeps everything. Ends with the main menu drawn again.
void writeReport(console::Console& console, const timing::TimingState& state,
                 std::int16_t unitSystem, float trackLength);

}  // namespace korvelin::report
