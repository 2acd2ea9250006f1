#include "standings/standings_updater.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "standings/placing.hpp"

namespace korvelin::standings {

const Standings& StandingsUpdater::standings(const run::RunModel& run,
                                             const decisions::Decisions& decisions) {
  if (whole_) computeWhole(run, decisions);
  return current_;
}

void StandingsUpdater::computeWhole(const run::RunModel& run, const decisions::Decisions& decisions) {
  current_ = computeStandings(run, decisions);
  ++wholeComputations_;
  decided_ = !decisions.all().empty();
  latest_.reset();
  for (int n = 1; n <= run::kCars; ++n) {
    const auto i = static_cast<std::size_t>(n);
    lapEnds_[i].clear();
    lapSums_[i] = 0;
    markers_[i] = run::LapMarker();
    for (const run::Press& press : run.car(n).presses()) {
      latest_ = std::max(latest_.value_or(press.sinceStart), press.sinceStart);
    }
  }
  for (const CarStanding& standing : current_.cars) {
    const run::Car& car = run.car(standing.car);
    const auto i = static_cast<std::size_t>(standing.car);
    for (int lap = 1; lap <= standing.laps; ++lap) {
      lapEnds_[i].push_back(car.lap(lap).endSinceStart);
      lapSums_[i] += standing.lapTimes[static_cast<std::size_t>(lap - 1)].hundredths;
      markers_[i].next(car.lap(lap));  // the standings have its mark: the median is what is kept
    }
  }
  whole_ = false;
}

void StandingsUpdater::carPressed(const run::RunModel& run, int car, float) {
  if (whole_) return;
  if (decided_) {
    reset();
    return;
  }
  const run::Hundredths since = run.car(car).presses().back().sinceStart;
  // A press that is not the run's latest crossing may take the flag from another car or move
  // the lap chart of the laps before it: those are worked out whole.
  if (!run.timing() || (latest_ && since <= *latest_)) {
    reset();
    return;
  }
  latest_ = since;
  current_.classification.latestSinceStart = run.latestSinceStart();
  addPress(run, car, since);
}

void StandingsUpdater::addPress(const run::RunModel& run, int car, run::Hundredths since) {
  Classification& classification = current_.classification;
  const auto at = static_cast<std::size_t>(car);
  auto result = std::find_if(classification.order.begin(), classification.order.end(),
                             [&](const CarResult& r) { return r.car == car; });
  if (result == classification.order.end()) {
    CarResult first;
    first.car = car;
    classification.order.push_back(first);
    result = classification.order.end() - 1;
    CarStanding standing;
    standing.car = car;
    standing.identifier = identifierText(run.setUp().identifier(car));
    current_.cars.push_back(std::move(standing));
  }
  // Whatever a car does after its finish counts for nothing.
  if (result->finished) return;
  CarStanding& standing = *std::find_if(current_.cars.begin(), current_.cars.end(),
                                        [&](const CarStanding& s) { return s.car == car; });
  const run::Car& pressed = run.car(car);
  const std::vector<run::Press>& presses = pressed.presses();
  const run::Press& press = presses.back();
  ++result->presses;
  if (press.completedLap) {
    const run::Hundredths lap = run::hundredthsBetween(press.clock, presses[presses.size() - 2].clock);
    ++result->laps;
    result->lastCrossing = since;
    lapEnds_[at].push_back(since);
    // Strictly faster only: of equal laps the first stays the best.
    if (result->bestLap == 0 || lap < result->best) {
      result->best = lap;
      result->bestLap = result->laps;
    }
    standing.lapTimes.push_back(secondsOf(lap));
    // The lap began at the press before: in the pit lane then, or marked in or out since.
    const run::Press& from = presses[presses.size() - 2];
    const bool pit = press.pitMarks != from.pitMarks || from.pitMarks % 2 == 1;
    standing.lapFlags.push_back(markers_[at].next(pressed.laps().back(), pit));
    lapSums_[at] += lap;
    // Being the latest crossing, it comes after every other car that completed this lap.
    int position = 1;
    for (const CarResult& rival : classification.order) {
      if (rival.car != car && rival.laps >= result->laps) ++position;
    }
    standing.lapPositions.push_back(position);

    const run::Session& session = classification.session;
    bool flag = false;
    if (!classification.chequered && session.kind == run::SessionKind::kLapRace) {
      flag = result->laps >= session.laps;
    } else if (!classification.chequered && session.kind == run::SessionKind::kTimedRace) {
      flag = since >= static_cast<run::Hundredths>(session.seconds) * 100 &&
             std::none_of(classification.order.begin(), classification.order.end(),
                          [&](const CarResult& other) {
                            return other.car != car && raceAhead(other, *result, lapEnds_);
                          });
    }
    if (flag) {
      classification.chequered = true;
      classification.winner = car;
      classification.chequeredAt = since;
    }
  }
  // After the flag every car finishes at its next crossing, the winner at the flag itself.
  if (classification.chequered) {
    result->finished = true;
    result->finishClock = press.clock;
  }
  standing.runningSince.reset();
  if (!result->finished && pressed.hasRunningLap()) standing.runningSince = pressed.runningLapStart();
  putResult(standing, *result, lapSums_[at], current_.trackLength);
  // The car's stints and its driver: a car's own laps, no other's.
  standing.stints = carStints(run, car, &*result);
  takeEntry(run.setUp().entry(car), decisions::Decisions{}, car,
            standing.stints.stints.empty() ? 1 : standing.stints.stints.back().number, standing);

  // The orders over the eight cars at most.
  std::vector<CarResult> byRace = classification.order;
  std::sort(byRace.begin(), byRace.end(),
            [&](const CarResult& a, const CarResult& b) { return raceAhead(a, b, lapEnds_); });
  std::vector<CarResult> byBest = classification.order;
  std::sort(byBest.begin(), byBest.end(),
            [&](const CarResult& a, const CarResult& b) { return bestLapAhead(a, b, run); });
  classification.raceOrder.clear();
  classification.bestLapOrder.clear();
  for (const CarResult& r : byRace) classification.raceOrder.push_back(r.car);
  for (const CarResult& r : byBest) classification.bestLapOrder.push_back(r.car);
  classification.leaderPace = 0;
  const CarResult& leader = byRace.front();
  for (const CarStanding& s : current_.cars) {
    if (s.car == leader.car && leader.laps > 0) {
      classification.leaderPace = s.lapTimes[static_cast<std::size_t>(leader.laps - 1)].hundredths;
    }
  }
  classification.order = classification.session.kind == run::SessionKind::kPractice
                             ? std::move(byBest)
                             : std::move(byRace);
  std::vector<CarStanding> cars;
  cars.reserve(current_.cars.size());
  for (const CarResult& r : classification.order) {
    auto one = std::find_if(current_.cars.begin(), current_.cars.end(),
                            [&](const CarStanding& s) { return s.car == r.car; });
    cars.push_back(std::move(*one));
  }
  current_.cars = std::move(cars);
  placeCars(current_);
  placeInClasses(current_);
  putBreaches(current_, run, decisions::Decisions{});
}

}  // namespace korvelin::standings
