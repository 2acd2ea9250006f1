// A team race's entries and rules as typed data: who drives each car, in what class, and the
// rules the clerk of the course checks. Part of the run's set-up, chosen before F9 from an
// event file and journaled with it.
#pragma once

#include <string>
#include <vector>

namespace korvelin::run {

/// One car's entry: the team, its class and its drivers.
struct Entry {
  std::string team;                  ///< UTF-8, whole; empty for a car without an entry.
  std::string carClass;              ///< UTF-8; empty when the event names no class.
  std::vector<std::string> drivers;  ///< UTF-8, in their planned order.

  /// Whether the car has an entry.
  bool entered() const { return !team.empty(); }

  friend bool operator==(const Entry&, const Entry&) = default;
};

/// The rules of a team race, each 0 when the event sets none; times in whole seconds.
struct RaceRules {
  int minimumPitSeconds = 0;    ///< The shortest pit stop that counts.
  int mandatoryStops = 0;       ///< The stops each car must make.
  int maximumStintSeconds = 0;  ///< The longest a driver may stay out.
  int minimumDriveSeconds = 0;  ///< The least time each driver must drive.
  int pitsClosedFirstSeconds = 0;  ///< The pit lane is closed this long after the start.
  int pitsClosedLastSeconds = 0;   ///< And this long before the end of a timed race.

  friend bool operator==(const RaceRules&, const RaceRules&) = default;
};

}  // namespace korvelin::run
