#include "standings/standings.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/input/cp437.hpp"
#include "run/clock.hpp"
#include "run/run.hpp"
#include "timing/time_text.hpp"

namespace korvelin::standings {
namespace {

// The identifier as the screen shows it, in UTF-8, without the blanks and NULs that pad it.
std::string identifierText(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  std::string text;
  for (const char ch : name) {
    console::appendUtf8(text, console::cp437ToUnicode(static_cast<std::uint8_t>(ch)));
  }
  return text;
}

// A car's place in the order: its laps and when it crossed the line at the last of them, in
// seconds since F9 so that a run across midnight orders as it went.
struct Crossing {
  int car = 0;
  int laps = 0;
  float sinceStart = 0;
};

bool ahead(const Crossing& a, const Crossing& b) {
  if (a.laps != b.laps) return a.laps > b.laps;
  if (a.laps > 0 && a.sinceStart != b.sinceStart) return a.sinceStart < b.sinceStart;
  return a.car < b.car;
}

// The distance of a car behind one ahead of it.
std::optional<Gap> gapBehind(const run::RunModel& run, const Crossing& front, const Crossing& car) {
  if (front.laps == 0) return std::nullopt;
  Gap gap;
  gap.laps = front.laps - car.laps;
  if (gap.laps == 0) {
    gap.seconds = secondsOf(run::clockDifference(run.car(car.car).lap(car.laps).endClock,
                                                 run.car(front.car).lap(front.laps).endClock));
  }
  return gap;
}

}  // namespace

// The time text "M:SS.ddd" that the report prints for a duration, as seconds with its three
// decimals: the digits of the lap table's CSV, so that a lap never differs by a thousandth
// between the two.
Seconds secondsOf(float duration) {
  const std::string timeText = timing::timeText(duration, 3);
  const std::size_t colon = timeText.find(':');
  const std::size_t first = timeText.find_first_not_of(' ');
  const long minutes = std::strtol(timeText.substr(first, colon - first).c_str(), nullptr, 10);
  const long seconds = minutes * 60 + std::strtol(timeText.substr(colon + 1, 2).c_str(), nullptr, 10);
  Seconds result;
  result.text = std::to_string(seconds) + timeText.substr(colon + 3);
  result.value = std::strtod(result.text.c_str(), nullptr);
  return result;
}

Standings computeStandings(const run::RunModel& run) {
  Standings standings;
  standings.metric = run.setUp().units == run::Units::kMetric;
  standings.trackLength = run.setUp().trackLength;
  if (!run.started()) return standings;
  standings.state = run.finished() ? RunState::kFinished : RunState::kRunning;
  standings.startClock = run.startClock();
  if (run.finished()) standings.finishClock = run.finishClock();

  std::vector<Crossing> order;
  for (int n = 1; n <= run::kCars; ++n) {
    const run::Car& car = run.car(n);
    if (car.presses().empty()) continue;
    Crossing crossing{n, car.lapCount(), 0};
    if (crossing.laps > 0) {
      crossing.sinceStart = run::clockDifference(car.laps().back().endClock, run.startClock());
    }
    order.push_back(crossing);
  }
  std::sort(order.begin(), order.end(), ahead);

  for (std::size_t place = 0; place < order.size(); ++place) {
    const Crossing& crossing = order[place];
    const run::Car& car = run.car(crossing.car);
    CarStanding standing;
    standing.position = static_cast<int>(place) + 1;
    standing.car = crossing.car;
    standing.identifier = identifierText(run.setUp().identifier(crossing.car));
    standing.laps = crossing.laps;
    if (run.timing() && car.hasRunningLap()) standing.runningSince = car.runningLapStart();
    if (place > 0) {
      standing.gap = gapBehind(run, order.front(), crossing);
      standing.interval = gapBehind(run, order[place - 1], crossing);
    }
    // The report's arithmetic on the report's figures: each lap as its three-decimal text
    // reads, summed and divided in single precision.
    float sum = 0;
    float bestValue = 0;
    for (int lap = 1; lap <= crossing.laps; ++lap) {
      Seconds seconds = secondsOf(car.lap(lap).seconds);
      const float value = static_cast<float>(seconds.value);
      sum += value;
      if (lap == 1 || value < bestValue) {
        bestValue = value;
        standing.best = seconds;
        standing.bestLap = lap;
      }
      standing.lapTimes.push_back(std::move(seconds));
    }
    if (crossing.laps > 0) {
      standing.last = standing.lapTimes.back();
      standing.total = secondsOf(crossing.sinceStart);
      standing.average = secondsOf(sum / static_cast<float>(crossing.laps));
      if (standings.trackLength > 0 && bestValue > 0) {
        standing.bestSpeed = static_cast<float>(static_cast<double>(standings.trackLength) /
                                                bestValue * 3600.0);
      }
    }
    standings.cars.push_back(std::move(standing));
  }

  // The lap chart: at each lap, the cars that completed it in the order they crossed.
  for (CarStanding& standing : standings.cars) {
    const run::Car& car = run.car(standing.car);
    for (int lap = 1; lap <= standing.laps; ++lap) {
      const float when = run::clockDifference(car.lap(lap).endClock, run.startClock());
      int position = 1;
      for (int other = 1; other <= run::kCars; ++other) {
        const run::Car& rival = run.car(other);
        if (other == standing.car || rival.lapCount() < lap) continue;
        const float rivalWhen = run::clockDifference(rival.lap(lap).endClock, run.startClock());
        if (rivalWhen < when || (rivalWhen == when && other < standing.car)) ++position;
      }
      standing.lapPositions.push_back(position);
    }
  }
  return standings;
}

double secondsSinceStart(const Standings& standings, float clock) {
  if (standings.state == RunState::kWaiting) return 0;
  const float end = standings.finishClock ? *standings.finishClock : clock;
  return run::clockDifference(end, standings.startClock);
}

}  // namespace korvelin::standings
