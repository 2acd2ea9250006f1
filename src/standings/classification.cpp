#include "standings/classification.hpp"

#include <algorithm>

#include "run/hundredths.hpp"
#include "standings/race_rules.hpp"
#include "standings/stints.hpp"

namespace korvelin::standings {
namespace {

// One press of one car, in hundredths since F9 so that a run across midnight, or past a day,
// orders as it went.
struct Crossing {
  int car = 0;
  int press = 0;  // Its index among the car's presses.
  run::Hundredths sinceStart = 0;
  bool completedLap = false;
};

std::vector<Crossing> crossingsInOrder(const run::RunModel& run) {
  std::vector<Crossing> crossings;
  for (int car = 1; car <= run::kCars; ++car) {
    const auto& presses = run.car(car).presses();
    for (std::size_t i = 0; i < presses.size(); ++i) {
      crossings.push_back(
          {car, static_cast<int>(i), presses[i].sinceStart, presses[i].completedLap});
    }
  }
  std::stable_sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
    if (a.sinceStart != b.sinceStart) return a.sinceStart < b.sinceStart;
    return a.car < b.car;
  });
  return crossings;
}

// The crossing that takes the chequered flag, if one has: crossings are followed in the order
// they happened, each car's laps counted, a hundredth at a time, until one fits the session's
// end. Of the cars that cross in one hundredth the one ahead in race order is taken, so a
// dead heat at the line goes to the car that was ahead a lap before.
const Crossing* chequeredCrossing(const std::vector<Crossing>& crossings, const run::Session& session) {
  if (session.kind == run::SessionKind::kPractice) return nullptr;
  std::vector<CarResult> standing(run::kCars + 1);
  LapCrossings lapCrossings(run::kCars + 1);
  const run::Hundredths length = static_cast<run::Hundredths>(session.seconds) * 100;
  for (std::size_t first = 0; first < crossings.size();) {
    std::size_t end = first;
    while (end < crossings.size() && crossings[end].sinceStart == crossings[first].sinceStart) {
      const Crossing& crossing = crossings[end++];
      CarResult& car = standing[static_cast<std::size_t>(crossing.car)];
      car.car = crossing.car;
      if (crossing.completedLap) {
        ++car.laps;
        car.lastCrossing = crossing.sinceStart;
        lapCrossings[static_cast<std::size_t>(crossing.car)].push_back(crossing.sinceStart);
      }
    }
    const Crossing* flag = nullptr;
    for (std::size_t i = first; i < end; ++i) {
      const Crossing& crossing = crossings[i];
      if (!crossing.completedLap) continue;
      const CarResult& car = standing[static_cast<std::size_t>(crossing.car)];
      if (session.kind == run::SessionKind::kLapRace) {
        if (car.laps < session.laps) continue;
      } else {
        if (crossing.sinceStart < length) continue;
        const bool leads =
            std::none_of(standing.begin() + 1, standing.end(), [&](const CarResult& other) {
              return other.car != 0 && other.car != car.car && raceAhead(other, car, lapCrossings);
            });
        if (!leads) continue;
      }
      if (flag == nullptr ||
          raceAhead(car, standing[static_cast<std::size_t>(flag->car)], lapCrossings)) {
        flag = &crossing;
      }
    }
    if (flag != nullptr) return flag;
    first = end;
  }
  return nullptr;
}

}  // namespace

// Race order: more laps first, then the earlier crossing at that count; cars that crossed in
// the same hundredth keep the order of their lap before (the earlier there ahead), and so on
// back; then the car.
bool raceAhead(const CarResult& a, const CarResult& b, const LapCrossings& crossings) {
  if (a.laps != b.laps) return a.laps > b.laps;
  const auto& mine = crossings[static_cast<std::size_t>(a.car)];
  const auto& theirs = crossings[static_cast<std::size_t>(b.car)];
  for (int lap = a.laps; lap > 0; --lap) {
    const auto i = static_cast<std::size_t>(lap - 1);
    if (mine[i] != theirs[i]) return mine[i] < theirs[i];
  }
  return a.car < b.car;
}

// By best lap, the one set first ahead at equal figures; cars without a lap last.
bool bestLapAhead(const CarResult& a, const CarResult& b, const run::RunModel& run) {
  if ((a.bestLap == 0) != (b.bestLap == 0)) return b.bestLap == 0;
  if (a.bestLap == 0) return a.car < b.car;
  if (a.best != b.best) return a.best < b.best;
  auto setAt = [&](const CarResult& r) { return run.car(r.car).lap(r.bestLap).endSinceStart; };
  if (setAt(a) != setAt(b)) return setAt(a) < setAt(b);
  return a.car < b.car;
}

const CarResult* Classification::result(int car) const {
  for (const CarResult& r : order) {
    if (r.car == car) return &r;
  }
  return nullptr;
}

Classification classify(const run::RunModel& run) {
  Classification classification;
  classification.session = run.setUp().session;
  if (!run.started()) return classification;
  classification.started = true;
  classification.finished = run.finished();
  classification.startClock = run.startClock();
  classification.finishClock = run.finishClock();
  classification.finishSinceStart = run.finishSinceStart();
  classification.latestSinceStart = run.latestSinceStart();
  const std::vector<Crossing> crossings = crossingsInOrder(run);
  const Crossing* flag = chequeredCrossing(crossings, classification.session);
  if (flag != nullptr) {
    classification.chequered = true;
    classification.winner = flag->car;
    classification.chequeredAt = flag->sinceStart;
  }

  LapCrossings lapCrossings(run::kCars + 1);
  for (int n = 1; n <= run::kCars; ++n) {
    const run::Car& car = run.car(n);
    if (car.presses().empty()) continue;
    CarResult result;
    result.car = n;
    const std::vector<run::Hundredths> laps = run::lapHundredths(car);
    auto& crossed = lapCrossings[static_cast<std::size_t>(n)];
    for (std::size_t i = 0; i < car.presses().size(); ++i) {
      const run::Press& press = car.presses()[i];
      const run::Hundredths sinceStart = press.sinceStart;
      // The winner finishes at the flag itself; the others at their first crossing at or
      // after it.
      const bool finishing =
          flag != nullptr && (n == flag->car ? static_cast<int>(i) == flag->press
                                             : sinceStart >= flag->sinceStart);
      ++result.presses;
      if (press.completedLap) {
        const run::Hundredths lap = laps[static_cast<std::size_t>(result.laps)];
        ++result.laps;
        result.lastCrossing = sinceStart;
        crossed.push_back(sinceStart);
        // Strictly faster only: of equal laps the first stays the best.
        if (result.bestLap == 0 || lap < result.best) {
          result.best = lap;
          result.bestLap = result.laps;
        }
      }
      if (finishing) {
        result.finished = true;
        result.finishClock = press.clock;
        break;
      }
    }
    classification.order.push_back(result);
  }

  std::vector<CarResult> byRace = classification.order;
  std::sort(byRace.begin(), byRace.end(),
            [&](const CarResult& a, const CarResult& b) { return raceAhead(a, b, lapCrossings); });
  std::vector<CarResult> byBest = classification.order;
  std::sort(byBest.begin(), byBest.end(), [&](const CarResult& a, const CarResult& b) {
    return bestLapAhead(a, b, run);
  });
  for (const CarResult& r : byRace) classification.raceOrder.push_back(r.car);
  for (const CarResult& r : byBest) classification.bestLapOrder.push_back(r.car);
  if (!byRace.empty() && byRace.front().laps > 0) {
    classification.leaderPace = run::lapHundredths(
        run.car(byRace.front().car))[static_cast<std::size_t>(byRace.front().laps - 1)];
  }
  classification.order =
      classification.session.kind == run::SessionKind::kPractice ? std::move(byBest) : std::move(byRace);
  return classification;
}

Classification classify(const run::RunModel& run, const decisions::Decisions& decisions) {
  Classification classification = classify(run);
  bool decided = false;
  const std::vector<run::Hundredths> times = decisionTimes(decisions, run.startClock());
  for (CarResult& result : classification.order) {
    result.lapsDeducted = decisions.lapsDeducted(result.car);
    result.timeAdded = run::Hundredths{decisions.secondsAdded(result.car)} * 100;
    result.disqualified = decisions.disqualified(result.car);
    result.stopGosOwed = decisions.stopGos(result.car);
    if (result.stopGosOwed > 0) {
      // Served by the car's stops that meet the rules; one still owed at the flag stays owed.
      const std::size_t served =
          stopGoStops(carStints(run, result.car, &result), result.car, decisions, times,
                      run.setUp().rules, classification.session)
              .size();
      result.stopGosOwed -= static_cast<int>(served);
    }
    decided = decided || result.lapsDeducted > 0 || result.timeAdded > 0 || result.disqualified;
  }
  if (!decided) return classification;
  const bool race = classification.session.kind != run::SessionKind::kPractice;
  // Stable: cars the decisions leave level keep the order they crossed the line in.
  std::stable_sort(classification.order.begin(), classification.order.end(),
                   [race](const CarResult& a, const CarResult& b) {
                     if (a.disqualified != b.disqualified) return b.disqualified;
                     if (!race || a.disqualified) return false;
                     if (a.classifiedLaps() != b.classifiedLaps()) {
                       return a.classifiedLaps() > b.classifiedLaps();
                     }
                     // A car without a lap has no time to compare.
                     if (a.classifiedLaps() == 0) return false;
                     return a.classifiedTime() < b.classifiedTime();
                   });
  return classification;
}

SessionClock sessionClock(const Classification& classification, float clock) {
  SessionClock result;
  if (!classification.started) return result;
  result.elapsed = classification.finished ? classification.finishSinceStart
                                           : run::sinceStartNear(clock, classification.startClock,
                                                                 classification.latestSinceStart);
  const run::Session& session = classification.session;
  // The race's leader, in practice too: the car with the most laps.
  const CarResult* leader =
      classification.raceOrder.empty() ? nullptr : classification.result(classification.raceOrder.front());
  const int leaderLaps = leader != nullptr ? leader->laps : 0;

  bool lastLap = false;
  if (session.kind == run::SessionKind::kLapRace) {
    result.lapsToGo = std::max(0, session.laps - leaderLaps);
    lastLap = *result.lapsToGo <= 1;
  } else if (session.kind == run::SessionKind::kTimedRace) {
    const run::Hundredths length = static_cast<run::Hundredths>(session.seconds) * 100;
    result.timeToGo = std::max<run::Hundredths>(0, length - result.elapsed);
    lastLap = result.elapsed >= length;
    if (!lastLap && leaderLaps > 0) {
      // At the pace of its latest lap the leader's next crossing comes at or after the time,
      // and a crossing at the time takes the flag.
      lastLap = leader->lastCrossing + classification.leaderPace >= length;
    }
  }

  if (classification.finished) {
    result.flag = Flag::kEnded;
  } else if (classification.chequered) {
    result.flag = Flag::kChequered;
  } else if (lastLap) {
    result.flag = Flag::kWhite;
  } else {
    result.flag = Flag::kGreen;
  }
  return result;
}

}  // namespace korvelin::standings
