// The statistics of a car's laps as the report states them, and as every other view of a run
// shows them with the same digits.
#pragma once

#include "run/run.hpp"

namespace korvelin::figures {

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

}  // namespace korvelin::figures
