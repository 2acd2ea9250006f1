#include "standings/standings.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "charset/cp437.hpp"
#include "standings/placing.hpp"
#include "run/hundredths.hpp"
#include "run/run.hpp"

namespace korvelin::standings {
namespace {

// The distance of a car behind one ahead of it in a race: seconds at equal laps, whole laps
// otherwise. At equal laps the car behind crossed at or after the one ahead, so the seconds
// are never negative.
// The laps and the time are those the cars are classified on, after race control's
// penalties; a disqualified car is behind no one.
std::optional<Gap> gapBehind(const CarResult& front, const CarResult& car) {
  if (front.classifiedLaps() == 0 || front.disqualified || car.disqualified) return std::nullopt;
  Gap gap;
  gap.laps = front.classifiedLaps() - car.classifiedLaps();
  if (gap.laps == 0) gap.seconds = secondsOf(car.classifiedTime() - front.classifiedTime());
  return gap;
}

// The distance in practice: how much slower its best lap is, in hundredths; the order puts
// the faster ahead, so never negative.
std::optional<Gap> bestLapBehind(const CarStanding& front, const CarStanding& car) {
  if (!front.best || !car.best) return std::nullopt;
  Gap gap;
  gap.seconds = secondsOf(car.best->hundredths - front.best->hundredths);
  return gap;
}

}  // namespace

void placeCars(Standings& standings) {
  const Classification& classification = standings.classification;
  const bool practice = classification.session.kind == run::SessionKind::kPractice;
  auto placeIn = [](const std::vector<int>& order, int car) {
    return static_cast<int>(std::find(order.begin(), order.end(), car) - order.begin()) + 1;
  };
  for (std::size_t place = 0; place < standings.cars.size(); ++place) {
    CarStanding& standing = standings.cars[place];
    standing.position = static_cast<int>(place) + 1;
    standing.racePosition = placeIn(classification.raceOrder, standing.car);
    standing.bestLapPosition = placeIn(classification.bestLapOrder, standing.car);
    standing.gap.reset();
    standing.interval.reset();
    if (place == 0) continue;
    if (practice) {
      standing.gap = bestLapBehind(standings.cars.front(), standing);
      standing.interval = bestLapBehind(standings.cars[place - 1], standing);
    } else {
      const CarResult& result = classification.order[place];
      standing.gap = gapBehind(classification.order.front(), result);
      standing.interval = gapBehind(classification.order[place - 1], result);
    }
  }
}

// The car's team, class and driver in its stint, and the driver of each of its stints.
void takeEntry(const run::Entry& entry, const decisions::Decisions& decisions, int car, int stint,
               CarStanding& standing) {
  standing.team = entry.team;
  standing.carClass = entry.carClass;
  standing.stint = stint;
  standing.driver = stintDriver(entry, decisions, car, stint);
  for (Stint& s : standing.stints.stints) s.driver = stintDriver(entry, decisions, car, s.number);
}

namespace {

// The classes of the set-up's entries in the order of their first car, none when they are
// fewer than two: one class on track is the run itself.
std::vector<ClassStanding> classesOnTrack(const run::SetUp& setUp) {
  std::vector<ClassStanding> classes;
  for (int car = 1; car <= run::kCars; ++car) {
    const std::string& name = setUp.entry(car).carClass;
    if (name.empty()) continue;
    const bool known = std::any_of(classes.begin(), classes.end(),
                                   [&name](const ClassStanding& c) { return c.name == name; });
    if (!known) classes.push_back({name, 0, 0});
  }
  if (classes.size() < 2) classes.clear();
  return classes;
}

}  // namespace

// Each car's place in its class, in the standings' order, and each class's winner.
void placeInClasses(Standings& standings) {
  if (standings.classes.empty()) return;
  std::array<std::string, run::kCars> classOfCar;
  std::vector<CarResult> order;
  for (const CarStanding& car : standings.cars) {
    classOfCar[static_cast<std::size_t>(car.car - 1)] = car.carClass;
    CarResult result;
    result.car = car.car;
    result.finished = car.finished;
    result.disqualified = car.disqualified;
    order.push_back(result);
  }
  ClassPlacing placing =
      placeInClasses(order, classOfCar, std::move(standings.classes),
                     standings.classification.session.kind != run::SessionKind::kPractice,
                     standings.state == RunState::kFinished);
  standings.classes = std::move(placing.classes);
  for (std::size_t i = 0; i < standings.cars.size(); ++i) {
    standings.cars[i].classPosition = placing.classPositions[i];
  }
}

// A class's leader wins as it takes the flag; while it has not, a car behind it that has is
// no winner yet, unless F10 has ended the run, and then the first of the class to have taken
// it wins.
ClassPlacing placeInClasses(const std::vector<CarResult>& order,
                            const std::array<std::string, run::kCars>& classOfCar,
                            std::vector<ClassStanding> classes, bool race, bool ended) {
  ClassPlacing placing;
  placing.classes = std::move(classes);
  for (ClassStanding& c : placing.classes) {
    c.cars = 0;
    c.winner = 0;
  }
  std::vector<bool> leaderSeen(placing.classes.size(), false);
  for (const CarResult& car : order) {
    const std::string& name = classOfCar[static_cast<std::size_t>(car.car - 1)];
    const auto it = std::find_if(placing.classes.begin(), placing.classes.end(),
                                 [&name](const ClassStanding& c) { return c.name == name; });
    if (it == placing.classes.end()) {
      placing.classPositions.push_back(0);
      continue;
    }
    const auto index = static_cast<std::size_t>(it - placing.classes.begin());
    placing.classPositions.push_back(++it->cars);
    if (!race || it->winner != 0 || car.disqualified) continue;
    const bool leads = !leaderSeen[index];
    leaderSeen[index] = true;
    if (car.finished && (leads || ended)) it->winner = car.car;
  }
  return placing;
}


void putResult(CarStanding& standing, const CarResult& result, run::Hundredths lapSum,
               float trackLength) {
  standing.laps = result.laps;
  standing.finished = result.finished;
  standing.finishClock = result.finishClock;
  if (result.laps == 0) return;
  // The best lap is the classification's, so that the order and the figures agree.
  standing.bestLap = result.bestLap;
  standing.best = secondsOf(result.best);
  // The mean to the nearest hundredth, a half rounded up.
  const auto n = static_cast<run::Hundredths>(result.laps);
  standing.average = secondsOf((2 * lapSum + n) / (2 * n));
  standing.bestSpeed.reset();
  if (trackLength > 0 && result.best > 0) {
    const double speed =
        static_cast<double>(trackLength) / (static_cast<double>(result.best) / 100.0) * 3600.0;
    if (std::isfinite(speed)) standing.bestSpeed = speed;
  }
  standing.last = standing.lapTimes.back();
  standing.total = secondsOf(result.lastCrossing);
}

const ClassStanding* classNamed(const Standings& standings, std::string_view name) {
  for (const ClassStanding& c : standings.classes) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::string identifierText(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  std::string text;
  for (const char ch : name) {
    charset::appendUtf8(text, charset::cp437ToUnicode(static_cast<std::uint8_t>(ch)));
  }
  return text;
}

Seconds secondsOf(run::Hundredths hundredths) {
  return {hundredths, run::hundredthsText(hundredths)};
}

Standings computeStandings(const run::RunModel& run) {
  return computeStandings(run, decisions::Decisions{});
}

Standings computeStandings(const run::RunModel& run, const decisions::Decisions& decisions) {
  Standings standings;
  standings.metric = run.setUp().units == run::Units::kMetric;
  standings.trackLength = run.setUp().trackLength;
  standings.classification = classify(run, decisions);
  standings.teamRace = run.setUp().hasEntries();
  standings.decided = !decisions.all().empty();
  standings.classes = classesOnTrack(run.setUp());
  if (!run.started()) return standings;
  standings.state = run.finished() ? RunState::kFinished : RunState::kRunning;
  standings.startClock = run.startClock();
  if (run.finished()) standings.finishClock = run.finishClock();
  const Classification& classification = standings.classification;
  for (const CarResult& result : classification.order) {
    const run::Car& car = run.car(result.car);
    CarStanding standing;
    standing.car = result.car;
    standing.identifier = identifierText(run.setUp().identifier(result.car));
    standing.lapsDeducted = result.lapsDeducted;
    if (result.timeAdded > 0) standing.timeAdded = secondsOf(result.timeAdded);
    standing.disqualified = result.disqualified;
    standing.stopGosOwed = result.stopGosOwed;
    for (const decisions::Decision* penalty : decisions.penaltiesOf(result.car)) {
      standing.penalties.push_back(
          {penalty->number, decisions::penaltyWord(*penalty), penalty->text});
    }
    if (run.timing() && car.hasRunningLap() && !result.finished) {
      standing.runningSince = car.runningLapStart();
    }
    const std::vector<run::Hundredths> laps = run::lapHundredths(car);
    standing.lapTimes.reserve(static_cast<std::size_t>(result.laps));
    run::Hundredths lapSum = 0;
    for (int lap = 1; lap <= result.laps; ++lap) {
      lapSum += laps[static_cast<std::size_t>(lap - 1)];
      standing.lapTimes.push_back(secondsOf(laps[static_cast<std::size_t>(lap - 1)]));
    }
    // Each lap's mark, for the laps the standings count.
    standing.lapFlags = run::lapFlags(car);
    standing.lapFlags.resize(standing.lapTimes.size());
    putResult(standing, result, lapSum, standings.trackLength);
    standing.stints = carStints(run, result.car, &result);
    const int stint = standing.stints.stints.empty() ? 1 : standing.stints.stints.back().number;
    takeEntry(run.setUp().entry(result.car), decisions, result.car, stint, standing);
    standings.cars.push_back(std::move(standing));
  }
  placeCars(standings);

  // The lap chart: at each lap, the cars that completed it in the order they crossed. Each
  // lap's end is read off the clock once, not once for every rival it is compared with: at
  // hour 24 of eight cars the chart makes 140,000 comparisons.
  std::vector<std::vector<run::Hundredths>> lapEnds(run::kCars + 1);
  for (const CarResult& result : classification.order) {
    const run::Car& car = run.car(result.car);
    auto& ends = lapEnds[static_cast<std::size_t>(result.car)];
    ends.reserve(static_cast<std::size_t>(result.laps));
    for (int lap = 1; lap <= result.laps; ++lap) {
      ends.push_back(car.lap(lap).endSinceStart);
    }
  }
  for (CarStanding& standing : standings.cars) {
    const auto& ends = lapEnds[static_cast<std::size_t>(standing.car)];
    standing.lapPositions.reserve(static_cast<std::size_t>(standing.laps));
    for (int lap = 1; lap <= standing.laps; ++lap) {
      const run::Hundredths when = ends[static_cast<std::size_t>(lap - 1)];
      int position = 1;
      for (const CarResult& rival : classification.order) {
        if (rival.car == standing.car || rival.laps < lap) continue;
        const run::Hundredths rivalWhen =
            lapEnds[static_cast<std::size_t>(rival.car)][static_cast<std::size_t>(lap - 1)];
        if (rivalWhen < when || (rivalWhen == when && rival.car < standing.car)) ++position;
      }
      standing.lapPositions.push_back(position);
    }
  }
  placeInClasses(standings);
  putBreaches(standings, run, decisions);
  return standings;
}

void putBreaches(Standings& standings, const run::RunModel& run,
                 const decisions::Decisions& decisions) {
  if (!standings.teamRace) return;
  std::array<CarStints, run::kCars> stints;
  for (const CarStanding& car : standings.cars) {
    stints[static_cast<std::size_t>(car.car - 1)] = car.stints;
  }
  standings.breaches = ruleBreaches(stints, run.setUp(), decisions, run.startClock());
}

Standings comingStandings(const run::RunModel& run) {
  Standings standings;
  standings.state = RunState::kReady;
  standings.teamRace = run.setUp().hasEntries();
  standings.metric = run.setUp().units == run::Units::kMetric;
  standings.trackLength = run.setUp().trackLength;
  standings.classification = classify(run);
  for (int car = 1; car <= run::kCars; ++car) {
    std::string name = identifierText(run.setUp().identifier(car));
    if (name.empty()) continue;
    CarStanding standing;
    standing.car = car;
    standing.identifier = std::move(name);
    takeEntry(run.setUp().entry(car), decisions::Decisions{}, car, 1, standing);
    standing.position = static_cast<int>(standings.cars.size()) + 1;
    standing.racePosition = standing.position;
    standing.bestLapPosition = standing.position;
    standings.cars.push_back(std::move(standing));
  }
  standings.classes = classesOnTrack(run.setUp());
  placeInClasses(standings);
  return standings;
}

run::Hundredths elapsedSinceStart(const Standings& standings, float clock) {
  if (!runStarted(standings.state)) return 0;
  const Classification& classification = standings.classification;
  if (standings.finishClock) return classification.finishSinceStart;
  return run::sinceStartNear(clock, standings.startClock, classification.latestSinceStart);
}

}  // namespace korvelin::standings
