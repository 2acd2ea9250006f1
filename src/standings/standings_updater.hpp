// The standings of one run kept up to date as it changes, for a view that shows them after
// every press of a long race: a press is applied to what the last one left, in a time that
// depends on the eight cars and not on the laps behind them, and anything else (a withdrawal,
// a split, a finish, a new set-up, a pit mark) is worked out whole, as is every change of a
// run on which race control has decided anything. Either way the standings are exactly what
// computeStandings gives for the run and its decisions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "run/hundredths.hpp"
#include "run/lap_flags.hpp"
#include "decisions/decisions.hpp"
#include "run/run.hpp"
#include "standings/standings.hpp"

namespace korvelin::standings {

class StandingsUpdater : public run::RunObserver {
 public:
  /// Forgets what was kept: the next standings are worked out whole, as for a run replaced.
  void reset() { whole_ = true; }
  /// The standings of run, the run this observes (or, after reset, any run it observes
  /// from now on), after decisions: computeStandings(run, decisions). Decisions other than
  /// those of the last call need a reset first.
  const Standings& standings(const run::RunModel& run,
                             const decisions::Decisions& decisions = decisions::Decisions{});
  /// How many times the standings were worked out whole.
  std::uint64_t wholeComputations() const { return wholeComputations_; }

  void carPressed(const run::RunModel& run, int car, float clock) override;
  void unitsChosen(const run::RunModel&) override { reset(); }
  void trackLengthChanged(const run::RunModel&) override { reset(); }
  void identifierChanged(const run::RunModel&, int) override { reset(); }
  void sessionChosen(const run::RunModel&) override { reset(); }
  void runStarted(const run::RunModel&) override { reset(); }
  void pressWithdrawn(const run::RunModel&, int, float) override { reset(); }
  void lapSplit(const run::RunModel&, int, float) override { reset(); }
  void eventChosen(const run::RunModel&) override { reset(); }
  void pitEntered(const run::RunModel&, int, float) override { reset(); }
  void pitLeft(const run::RunModel&, int, float) override { reset(); }
  void pitMarkWithdrawn(const run::RunModel&, int, float) override { reset(); }
  void runResumed(const run::RunModel&) override { reset(); }
  void runFinished(const run::RunModel&) override { reset(); }
  void runReopened(const run::RunModel&, float) override { reset(); }

 private:
  // Works the standings out whole and what the next press needs from them.
  void computeWhole(const run::RunModel& run, const decisions::Decisions& decisions);
  // The press just made of car at since hundredths after F9, added to current_.
  void addPress(const run::RunModel& run, int car, run::Hundredths since);

  bool whole_ = true;  // current_ is not the run's: the next standings are worked out whole
  // Race control had decided something when current_ was worked out: its penalties order the
  // cars by rules a press applied alone does not follow, so the next press is worked out whole.
  bool decided_ = false;
  Standings current_;
  // Each car's lap ends that count, in hundredths since F9 (car 1 at index 1).
  LapCrossings lapEnds_ = LapCrossings(run::kCars + 1);
  // Each car's hundredths of those laps, for its average.
  std::array<run::Hundredths, run::kCars + 1> lapSums_{};
  // Each car's marks, given its laps that count so far.
  std::array<run::LapMarker, run::kCars + 1> markers_{};
  // The latest press of the run, in hundredths since F9; none before the first.
  std::optional<run::Hundredths> latest_;
  std::uint64_t wholeComputations_ = 0;
};

}  // namespace korvelin::standings
