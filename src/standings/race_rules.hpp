// A team race's rules held against its stints: which stops serve race control's stop-and-go
// penalties, and the rules' breaches. Checked, never
// applied: a breach is listed for race control, and only race control's decisions move a car
// in the classification. A pure view of the run's stints, its set-up and its decisions.
//
// A stop is the time from a car's entry to the pit lane to its exit. It meets the rules when
// the car left the pit lane after at least the minimum pit time, having entered it while it
// was open: not in the first minutes the rules close after the start, nor, in a timed race,
// in the last minutes before the race's time. A stop-and-go is served by the car's first
// stop that meets the rules entered at or after the time race control gave it, one stop for
// each; a stop that serves a stop-and-go is no stop of the mandatory ones. One still owed at
// the flag stays owed: it is listed for race control, which alone decides what it becomes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decisions/decisions.hpp"
#include "run/entries.hpp"
#include "run/hundredths.hpp"
#include "run/run.hpp"
#include "standings/seconds.hpp"
#include "standings/stints.hpp"

namespace korvelin::standings {

/// What rule a breach breaks.
enum class BreachKind {
  kShortStop,    ///< A stop under the minimum pit time.
  kLongStint,    ///< A stint over the maximum.
  kShortDrive,   ///< A driver under the minimum drive time at the car's flag.
  kTooFewStops,  ///< Fewer stops than the mandatory ones at the car's flag.
  kPitsClosed,   ///< A stop entered while the pit lane was closed.
};

/// The word of a breach's kind, as the standings document names it: short_stop, long_stint,
/// short_drive, too_few_stops, pits_closed.
std::string_view breachWord(BreachKind kind);

/// One breach of the rules, for race control.
struct Breach {
  BreachKind kind = BreachKind::kShortStop;
  int car = 0;       ///< 1 to 8.
  std::string team;  ///< Its entry's team, whole (UTF-8).
  /// The driver it concerns: the stint's, the one who came in for a stop; empty for too few
  /// stops, which is the team's.
  std::string driver;
  /// The stint: the one a stop ended, the one too long; 0 for a driver's total and the stops.
  int stint = 0;
  /// Since F9: a stop's entry and exit, a stint's out and in; for the totals at the flag the
  /// car's flag, and no to.
  Seconds from;
  std::optional<Seconds> to;
  /// What was measured against the rule: the stop's time, the stint's, the driver's total;
  /// none for a stop in the closed pit lane and for too few stops.
  std::optional<Seconds> time;
  /// The rule's limit and by how much the time misses it; none where time is none.
  std::optional<Seconds> limit;
  std::optional<Seconds> by;
  int stops = 0;     ///< Too few stops: the stops that count.
  int required = 0;  ///< Too few stops: the mandatory stops.

  friend bool operator==(const Breach&, const Breach&) = default;
};

/// Whether the pit lane is closed at since (hundredths since F9) under rules in session.
bool pitsClosed(const run::RaceRules& rules, const run::Session& session, run::Hundredths since);

/// Whether the stop that ended stints.stints[index] meets the rules.
bool stopMeetsRules(const CarStints& stints, std::size_t index, const run::RaceRules& rules,
                    const run::Session& session);

/// Hundredths since F9 at which each decision was made, decision n at index n - 1: its time
/// of day after startClock, a day added across midnight, and a day more where it would come
/// more than half a day before the decision made before it (a race of a day and more).
std::vector<run::Hundredths> decisionTimes(const decisions::Decisions& decisions, float startClock);

/// The numbers of the stints whose stops served car's stop-and-go penalties in force, one for
/// each penalty served, in the order the penalties were given; times from decisionTimes.
std::vector<int> stopGoStops(const CarStints& stints, int car,
                             const decisions::Decisions& decisions,
                             const std::vector<run::Hundredths>& times, const run::RaceRules& rules,
                             const run::Session& session);

/// The driver of car's stint: the one race control named for it, else the entry's planned
/// order, taken again from the first after the last; empty when neither names one.
std::string stintDriver(const run::Entry& entry, const decisions::Decisions& decisions, int car,
                        int stint);

/// Whether the car of stints has ended its session: its last stint ended at its finish or
/// at F10, or a stop open then does.
bool stintsEnded(const CarStints& stints);

/// The breaches of the rules of setUp by cars 1 to 8 (stints at index 0 to 7), car by car in
/// the order they happened: the stops and stints as they end, a driver under the minimum and
/// too few stops once the car's session has ended. None for a car without an entry.
std::vector<Breach> ruleBreaches(const std::array<CarStints, run::kCars>& stints,
                                 const run::SetUp& setUp, const decisions::Decisions& decisions,
                                 float startClock);

}  // namespace korvelin::standings
