// The timing state: one record per car and the timing globals, shared by lap timing and the
// report. It lives only in memory; the report is the only way it leaves the program.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::timing {

inline constexpr int kCars = 8;
/// Lap lines a car's log holds before it has to grow.
inline constexpr int kLapLogSize = 200;

/// One press of a car's key in the run, kept so that the latest can be withdrawn.
struct CarPress {
  float clock = 0;        ///< The clock value the press was timed at.
  float lastRefresh = 0;  ///< The car's lastRefresh just before the press.
};

/// The timing record of one car. Numbers are single precision, as everywhere in the timing.
struct CarTimer {
  std::string carName = std::string(12, '\0');  ///< Exactly 12 characters.
  float lapStart = 0;        ///< Clock value at the start of the running lap; 0: none running.
  float lastMark = 0;        ///< Clock value of the car's latest key press.
  float lastLapSeconds = 0;  ///< Duration of the latest completed lap.
  float lastRefresh = 0;     ///< When the running lap was last shown.
  float column = 0;          ///< Column where the lap times begin; the lap number is 5 to the left.
  float row = 0;             ///< Row of the next completed lap and of the running lap.
  float lapCount = 0;        ///< Completed laps in the run.
  std::string lapText;       ///< Time text of the latest completed lap.
  /// Lap line of each completed lap at index lapCount; entry 0 is never used. Holds 200 laps
  /// and grows when a car completes more.
  std::vector<std::string> lapLog = std::vector<std::string>(kLapLogSize + 1);
  /// Every press of the car's key since the start key, in order.
  std::vector<CarPress> presses;

  /// Lap line n, or the empty text for a lap the car has not completed.
  const std::string& lapLine(int n) const;
};

/// The eight cars, slot 0 unused, and the timing globals.
struct TimingState {
  std::array<CarTimer, kCars + 1> cars{};  ///< Cars 1 to 8; slot 0 is never used.
  float timingStarted = 0;                 ///< 1 from the first start key of the program on.
  float startTime = 0;                     ///< Clock value of the latest start key.
  float lastElapsedRefresh = 0;            ///< When the elapsed time was last shown.
  std::string elapsedText;                 ///< The elapsed time last shown.
  float leaveTiming = 0;  ///< 1 or more ends the refresh loop; set by the finish key.
  float maxLapCount = 0;  ///< Largest lap count of the cars, taken by the finish key.

  /// Car n, 1 to 8.
  CarTimer& car(int n) { return cars[n]; }
  /// Car n, 1 to 8.
  const CarTimer& car(int n) const { return cars[n]; }

  /// Sets the car columns (6, 23, 41, 59 for each group), as the program does at start.
  void setColumns();
  /// Sets the car rows (4 for cars 1 to 4, 14 for cars 5 to 8), as the program does at start.
  void setRows();
  /// The run reset of the start key: every car's lap data emptied and its row set back.
  void resetRun();

  /// Records a press of car's key at clock: the car's first lap starts, or its running lap
  /// completes (counted, its time text and lap line stored, its row moved on) and the next
  /// starts. True when a lap completed.
  bool recordPress(int car, float clock);
  /// Takes back car's latest press in the run, leaving the car as it would stand had the press
  /// never been made; a full column's row is where the refresh loop's scroll leaves it. False,
  /// and nothing changed, when the car has no press to take back.
  bool withdrawLastPress(int car);
};

/// The lap line of a completed lap: the lap number right-aligned in three characters, blanks
/// up to character 5, the lap text from character 6 (up to lap 9999) and one blank.
std::string lapLineText(float lapNumber, std::string_view lapText);

}  // namespace korvelin::timing
