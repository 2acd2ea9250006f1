// How a session ends and in what order its cars finish, worked out from the presses alone.
//
// In a timed race the chequered flag falls at the leader's first crossing once the race's
// time since F9 has passed; in a lap race at the first crossing that completes the race's
// laps. Every other car finishes at its first crossing after that, and whatever a car does
// after its finish counts for nothing. Finished or not, race cars rank by the laps that count,
// then by the time they crossed the line at the last of them; cars that crossed in the same
// hundredth keep the order of their lap before. Practice ranks by best lap. F10 ends any
// session, flag or not.
//
// Every time here is the clock's own reading in whole hundredths, so that crossings in the
// same hundredth are simultaneous and equal laps are equal; a time since F9 counts on past a
// day, as the run model works it out.
#pragma once

#include <optional>
#include <vector>

#include "decisions/decisions.hpp"
#include "run/hundredths.hpp"
#include "run/run.hpp"

namespace korvelin::standings {

/// One car of a classification.
struct CarResult {
  int car = 0;       ///< 1 to 8.
  int presses = 0;   ///< Its presses that count: every one up to and with its finish.
  int laps = 0;      ///< Its laps that count.
  /// Hundredths from F9 to the press that ended the last lap that counts; 0 without a lap.
  run::Hundredths lastCrossing = 0;
  bool finished = false;  ///< It has taken the chequered flag.
  /// The clock value of its finishing crossing, once finished.
  std::optional<float> finishClock;
  /// The lap its best is, the first of equal ones, among the laps that count; 0 without a lap.
  int bestLap = 0;
  /// That lap's hundredths; 0 without a lap.
  run::Hundredths best = 0;
  /// Race control's penalties in force: the laps taken off, the hundredths added, whether
  /// it is disqualified, and the stop-and-go penalties it has still to serve.
  int lapsDeducted = 0;
  run::Hundredths timeAdded = 0;
  bool disqualified = false;
  int stopGosOwed = 0;

  /// The laps it is classified on: its laps that count less those taken off, never below 0.
  int classifiedLaps() const { return laps > lapsDeducted ? laps - lapsDeducted : 0; }
  /// The time it is classified on: F9 to its last crossing that counts, plus time added.
  run::Hundredths classifiedTime() const { return lastCrossing + timeAdded; }

  friend bool operator==(const CarResult&, const CarResult&) = default;
};

/// The order of a run's cars and where its session stands.
struct Classification {
  run::Session session;
  bool started = false;   ///< F9 has been pressed.
  bool finished = false;  ///< F10 has ended the latest run.
  float startClock = 0;   ///< The clock value of F9.
  float finishClock = 0;  ///< The clock value of F10, once pressed.
  /// Hundredths from F9 to F10, once pressed.
  run::Hundredths finishSinceStart = 0;
  /// Hundredths from F9 to the run's latest event so far (RunModel::latestSinceStart), which
  /// tells the day a reading of the clock now falls in.
  run::Hundredths latestSinceStart = 0;
  /// The leader's latest lap that counts, in hundredths; 0 while it has none.
  run::Hundredths leaderPace = 0;
  bool chequered = false;  ///< The chequered flag has fallen.
  int winner = 0;          ///< The car that took it first; 0 before.
  /// Hundredths from F9 to the winner's finishing crossing; 0 before the flag.
  run::Hundredths chequeredAt = 0;
  /// The cars with a press in the session's order: race order in a race, best-lap order in
  /// practice; the first leads. With race control's decisions, the order after them: in a
  /// race by the laps and the time classified on, a disqualified car last in any session.
  std::vector<CarResult> order;
  /// The same cars' numbers in race order (more laps first, then the earlier crossing at that
  /// count; crossings in the same hundredth in the order of the lap before), whatever the
  /// session.
  std::vector<int> raceOrder;
  /// The same cars' numbers by best lap (the one set first ahead at equal figures, cars
  /// without a lap last in car order), whatever the session.
  std::vector<int> bestLapOrder;

  /// The result of car 1 to 8; none for a car without a press.
  const CarResult* result(int car) const;

  friend bool operator==(const Classification&, const Classification&) = default;
};

/// Each car's crossings at the end of its laps that count, in hundredths since F9, car 1 at
/// index 1.
using LapCrossings = std::vector<std::vector<run::Hundredths>>;

/// Whether a is ahead of b in race order: more laps, or the earlier crossing at equal laps,
/// crossings in the same hundredth ordered by the lap before and so on back, then the car.
bool raceAhead(const CarResult& a, const CarResult& b, const LapCrossings& crossings);

/// Whether a is ahead of b by best lap in run: the faster, the one set first at equal
/// figures, cars without a lap last in car order.
bool bestLapAhead(const CarResult& a, const CarResult& b, const run::RunModel& run);

/// The classification of run's latest run (empty before the first start).
Classification classify(const run::RunModel& run);

/// The same with race control's decisions applied: the penalties in force, and the order
/// after them. The flag, its winner and raceOrder stay as the cars crossed the line.
Classification classify(const run::RunModel& run, const decisions::Decisions& decisions);

/// The flag a session is under.
enum class Flag {
  kNone,       ///< Waiting for F9.
  kGreen,      ///< Running.
  kWhite,      ///< The leader is on its last lap.
  kChequered,  ///< The leader has finished; the others finish at their next crossing.
  kEnded,      ///< F10 ended the session.
};

/// What a session's clock says at one moment.
struct SessionClock {
  Flag flag = Flag::kNone;
  run::Hundredths elapsed = 0;              ///< Hundredths since F9; to F10 once ended.
  std::optional<int> lapsToGo;              ///< A lap race's laps the leader has still to do.
  std::optional<run::Hundredths> timeToGo;  ///< A timed race's hundredths left, 0 once passed.
};

/// The session's clock when the clock of the time of day reads clock. In a lap race the white
/// flag shows once the leader has one lap to go; in a timed race once its time has passed or
/// once the leader, at its latest lap's pace, will not cross the line again before it does
/// (its last crossing plus that lap reaches the race's time).
SessionClock sessionClock(const Classification& classification, float clock);

}  // namespace korvelin::standings
