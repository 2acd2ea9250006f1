// The standings of a run: who leads, by how much, and each car's laps, worked out from the run
// model and nothing else. A pure view: it reads the run and changes nothing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/lap_flags.hpp"
#include "standings/classification.hpp"
#include "standings/race_rules.hpp"
#include "standings/seconds.hpp"
#include "standings/stints.hpp"

namespace korvelin::run {
class RunModel;
}

namespace korvelin::standings {

/// Where the run is.
enum class RunState {
  kWaiting,   ///< No run yet: F9 has not been pressed.
  kReady,     ///< The coming session, as the timer announced it: set up, F9 not yet pressed.
  kRunning,   ///< F9 pressed, F10 not yet.
  kFinished,  ///< F10 ended the run.
};

/// Whether F9 has started the run of that state.
inline bool runStarted(RunState state) {
  return state == RunState::kRunning || state == RunState::kFinished;
}


/// The distance between two cars: seconds at equal laps, whole laps otherwise; in practice,
/// the seconds its best lap is slower.
struct Gap {
  int laps = 0;     ///< Laps behind; 0 at equal laps.
  Seconds seconds;  ///< The time behind at equal laps; 0 when laps is more than 0.

  friend bool operator==(const Gap&, const Gap&) = default;
};

/// A penalty in force on a car, as race control gave it.
struct PenaltyShown {
  int decision = 0;    ///< Its decision's number.
  std::string word;    ///< +10, -1, stop-go or dsq.
  std::string reason;  ///< UTF-8; may be empty.

  friend bool operator==(const PenaltyShown&, const PenaltyShown&) = default;
};

/// One car in the standings.
struct CarStanding {
  int position = 0;                 ///< 1 for the leader, in the session's order.
  int racePosition = 0;             ///< Its place by laps, then crossing, whatever the session.
  int bestLapPosition = 0;          ///< Its place by best lap, whatever the session.
  bool finished = false;            ///< It has taken the chequered flag.
  std::optional<float> finishClock;  ///< The clock value of its finishing crossing.
  int car = 0;                      ///< 1 to 8, its function key.
  std::string identifier;           ///< UTF-8, its padding dropped.
  std::string team;                 ///< A team race's team name, whole (UTF-8); else empty.
  std::string carClass;             ///< Its entry's class; empty without one.
  /// Its place among the cars of its class in the session's order, 1 first; 0 unless the
  /// run has more than one class on track, and for a car of none.
  int classPosition = 0;
  std::string driver;               ///< The driver of its stint now; empty when none is known.
  int stint = 0;                    ///< The stint it is in (or starts in), 1 for the first.
  std::vector<PenaltyShown> penalties;  ///< Race control's penalties in force, in order.
  int lapsDeducted = 0;             ///< The laps they take off.
  std::optional<Seconds> timeAdded;  ///< The time they add; none without.
  bool disqualified = false;        ///< A disqualification is in force.
  int stopGosOwed = 0;              ///< Stop-and-go penalties still to serve.
  int laps = 0;                     ///< Completed laps that count (none after its finish).
  std::optional<Seconds> total;     ///< F9 to the press that ended its last lap.
  std::optional<Seconds> last;      ///< Its latest completed lap.
  std::optional<Seconds> best;      ///< Its fastest lap, the first of equal ones.
  int bestLap = 0;                  ///< Which lap that was, 1 for the first; 0 for none.
  std::optional<Seconds> average;   ///< The mean of its laps that count, to the nearest hundredth.
  std::optional<Gap> gap;           ///< To the leader; none for the leader.
  std::optional<Gap> interval;      ///< To the car ahead; none for the leader.
  std::optional<float> runningSince;  ///< The clock value its running lap started at.
  /// Of its best lap: km/h or mph; none without a track length or for a lap of no time.
  std::optional<double> bestSpeed;
  std::vector<Seconds> lapTimes;    ///< Every completed lap, the first first.
  std::vector<run::LapFlag> lapFlags;  ///< The suspect mark of each of those laps.
  /// Its position at the end of each lap among the cars that completed that lap, by the
  /// order they crossed the line: the lap chart's line for this car.
  std::vector<int> lapPositions;
  /// Its stints, its stops, whether it stands in the pit lane and since when.
  CarStints stints;

  friend bool operator==(const CarStanding&, const CarStanding&) = default;
};

/// One class of a run with more than one class on track.
struct ClassStanding {
  std::string name;  ///< As the entries name it, UTF-8.
  int cars = 0;      ///< Its cars in the standings.
  /// Its winner: in a race its first car in the session's order (a disqualified car never)
  /// once that car has taken the chequered flag, after F10 the first of it in that order to
  /// have taken it; 0 while it has none, and in practice.
  int winner = 0;

  friend bool operator==(const ClassStanding&, const ClassStanding&) = default;
};

/// The standings of a whole run.
struct Standings {
  RunState state = RunState::kWaiting;
  bool metric = true;            ///< km/h and kilometres; false: mph and miles.
  float trackLength = 0;         ///< In the run's units; 0 when not set.
  float startClock = 0;          ///< The clock value of F9.
  std::optional<float> finishClock;  ///< The clock value of F10, once pressed.
  /// The session, the flag and each car's finish.
  Classification classification;
  /// The run is a team race: its cars have entries (team, class, drivers).
  bool teamRace = false;
  /// Race control has made a decision on the run (one taken back included).
  bool decided = false;
  /// The classes of the entries, in the order of their first car, when they are more than
  /// one; empty otherwise, and then no car has a class position. The laps to go and the flag
  /// stay the run's.
  std::vector<ClassStanding> classes;
  /// Cars in the session's order: in a race more laps first, then the earlier crossing at that
  /// lap count, cars with a press but no completed lap after them in car order; in practice by
  /// best lap. Cars never pressed are left out. A car's presses after its finish count for
  /// nothing here.
  std::vector<CarStanding> cars;
  /// A team race: the breaches of its rules so far, car by car in the order they happened,
  /// for race control (never applied); empty otherwise.
  std::vector<Breach> breaches;

  friend bool operator==(const Standings&, const Standings&) = default;
};

/// The places of a run's cars in their classes, by the rule every view of one run follows.
struct ClassPlacing {
  /// The class position of each car of the order, at its index: its place among the cars of
  /// its class ahead of it and itself, 1 first; 0 for a car of none of the classes.
  std::vector<int> classPositions;
  /// The classes given, each with its cars counted and its winner: in a race its first car
  /// (a disqualified car never) once that car has taken the chequered flag, once ended the
  /// first of it to have taken it; 0 while it has none, and in practice.
  std::vector<ClassStanding> classes;
};

/// Places order's cars (the session's order, a disqualified car last) in classes (their names;
/// the counts and winners are worked out anew), each car 1 to 8 in the class at index
/// car - 1 of classOfCar. race: the session is no practice; ended: F10 has ended it.
ClassPlacing placeInClasses(const std::vector<CarResult>& order,
                            const std::array<std::string, run::kCars>& classOfCar,
                            std::vector<ClassStanding> classes, bool race, bool ended);

/// The class of that name in standings.classes; null for none.
const ClassStanding* classNamed(const Standings& standings, std::string_view name);

/// An identifier as the screen shows it, in UTF-8, without the blanks and NULs that pad it.
std::string identifierText(std::string_view name);

/// The standings of run.
Standings computeStandings(const run::RunModel& run);

/// The standings of run after race control's decisions: positions, gaps and intervals on the
/// laps and time each car is classified on, and each car's penalties and driver.
Standings computeStandings(const run::RunModel& run, const decisions::Decisions& decisions);

/// The coming session of run, a run set up and not started: state kReady, and every car with
/// a name, in car order, with no lap.
Standings comingStandings(const run::RunModel& run);

/// The run's elapsed hundredths when the clock reads clock: from F9 to clock while it runs, to
/// F10 once finished, a day added across midnight; 0 before F9.
run::Hundredths elapsedSinceStart(const Standings& standings, float clock);

}  // namespace korvelin::standings
