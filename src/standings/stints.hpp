// A car's stints: its time on the track between the start, its stops in the pit lane and the
// flag, worked out from its presses and pit marks alone. A pure view of the run model.
//
// Stint n runs from the start (n = 1) or the car's exit from the pit lane to its next entry,
// or to the flag: its finishing crossing, or F10. A lap belongs to the stint in which it
// ended, and a lap ended by a crossing in the pit lane to the stint that the stop ended (it
// is that stint's in-lap). Pit marks after the car's finish are no stops of the session.
//
// Every time is the clock's own reading in whole hundredths since F9, so a car's stints and
// its stops add up exactly to the time from F9 to the end of its last stint.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standings/classification.hpp"
#include "standings/seconds.hpp"

namespace korvelin::run {
class RunModel;
}

namespace korvelin::standings {

/// One stint of a car.
struct Stint {
  int number = 0;  ///< 1 for the first.
  /// Who drove it, as the entry names its drivers; empty while no name is known, and the
  /// views then name the stint by its number.
  std::string driver;
  Seconds out;     ///< Since F9: the start (0), or the exit from the pit lane it began at.
  /// Since F9: where it ended, at a pit entry or at the flag; none while it goes on.
  std::optional<Seconds> in;
  bool endsInPit = false;        ///< It ended at an entry to the pit lane.
  std::optional<Seconds> time;   ///< From out to in; none while it goes on.
  int laps = 0;                  ///< The laps that count that ended in it.
  /// The fastest and the mean (to the nearest hundredth) of those laps, leaving out the laps
  /// of a stop (marked pit), which say nothing of the pace; none without such a lap.
  std::optional<Seconds> best;
  std::optional<Seconds> average;
  /// The stop it ended at, from the entry to the exit (to the flag for a stop still open
  /// then); none while the car stands in the pit lane as the run goes on, or for a stint that
  /// ended at the flag.
  std::optional<Seconds> pitTime;

  friend bool operator==(const Stint&, const Stint&) = default;
};

/// A car's stints and stops.
struct CarStints {
  std::vector<Stint> stints;  ///< The first first; one at least once the run has started.
  int stops = 0;              ///< Its entries to the pit lane before its finish.
  bool inPit = false;         ///< It stands in the pit lane now.
  /// The clock value of its entry while it stands in the pit lane and the run is timing, for
  /// the pit timer.
  std::optional<float> pitSince;
};

/// What the views call a stint's driver: the name, or "Stint N" while none is known.
std::string driverText(const Stint& stint);

/// A driver's whole time at the wheel: the sum of the times of the stints given their name
/// (each unnamed stint its own driver), in the order each first drove. A stint that goes on
/// counts up to now, the seconds since F9.
struct DriveTime {
  std::string driver;  ///< As driverText gives it.
  Seconds time;
  friend bool operator==(const DriveTime&, const DriveTime&) = default;
};
std::vector<DriveTime> driveTimes(const CarStints& stints, Seconds now);

/// The stints of car 1 to 8 of run, whose result in the classification is result (null for
/// a car without a press: its laps are none and it has not finished).
CarStints carStints(const run::RunModel& run, int car, const CarResult* result);

}  // namespace korvelin::standings
