#include "standings/standings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "charset/cp437.hpp"
#include "figures/lap_stats.hpp"
#include "figures/time_text.hpp"
#include "run/clock.hpp"
#include "run/run.hpp"

namespace korvelin::standings {
namespace {

// The distance of a car behind one ahead of it in a race: seconds at equal laps, whole laps
// otherwise.
std::optional<Gap> gapBehind(const run::RunModel& run, const CarResult& front, const CarResult& car) {
  if (front.laps == 0) return std::nullopt;
  Gap gap;
  gap.laps = front.laps - car.laps;
  if (gap.laps == 0) {
    gap.seconds = secondsOf(run::clockDifference(run.car(car.car).lap(car.laps).endClock,
                                                 run.car(front.car).lap(front.laps).endClock));
  }
  return gap;
}

// The distance in practice: how much slower its best lap is, on the laps' three-decimal
// figures.
std::optional<Gap> bestLapBehind(const CarStanding& front, const CarStanding& car) {
  if (!front.best || !car.best) return std::nullopt;
  const long thousandths = std::lround((car.best->value - front.best->value) * 1000.0);
  Gap gap;
  gap.seconds.value = static_cast<double>(thousandths) / 1000.0;
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%03ld", thousandths / 1000, thousandths % 1000);
  gap.seconds.text = text;
  return gap;
}

}  // namespace

std::string identifierText(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  std::string text;
  for (const char ch : name) {
    charset::appendUtf8(text, charset::cp437ToUnicode(static_cast<std::uint8_t>(ch)));
  }
  return text;
}

// A duration as seconds with the three decimals its time text "M:SS.ddd" shows, the digits
// of the lap table's CSV, so that a lap never differs by a thousandth between the views.
Seconds secondsOf(float duration) {
  const figures::ShownTime shown = figures::shownTime(duration);
  const long long whole = static_cast<long long>(shown.minutes) * 60 + shown.thousandths / 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%03d", whole, shown.thousandths % 1000);
  return {std::strtod(text, nullptr), text};
}

Standings computeStandings(const run::RunModel& run) {
  Standings standings;
  standings.metric = run.setUp().units == run::Units::kMetric;
  standings.trackLength = run.setUp().trackLength;
  standings.classification = classify(run);
  if (!run.started()) return standings;
  standings.state = run.finished() ? RunState::kFinished : RunState::kRunning;
  standings.startClock = run.startClock();
  if (run.finished()) standings.finishClock = run.finishClock();
  const Classification& classification = standings.classification;
  const bool practice = classification.session.kind == run::SessionKind::kPractice;
  auto placeIn = [](const std::vector<int>& order, int car) {
    return static_cast<int>(std::find(order.begin(), order.end(), car) - order.begin()) + 1;
  };

  for (std::size_t place = 0; place < classification.order.size(); ++place) {
    const CarResult& result = classification.order[place];
    const run::Car& car = run.car(result.car);
    CarStanding standing;
    standing.position = static_cast<int>(place) + 1;
    standing.racePosition = placeIn(classification.raceOrder, result.car);
    standing.bestLapPosition = placeIn(classification.bestLapOrder, result.car);
    standing.car = result.car;
    standing.identifier = identifierText(run.setUp().identifier(result.car));
    standing.laps = result.laps;
    standing.finished = result.finished;
    standing.finishClock = result.finishClock;
    if (run.timing() && car.hasRunningLap() && !result.finished) {
      standing.runningSince = car.runningLapStart();
    }
    if (!practice && place > 0) {
      standing.gap = gapBehind(run, classification.order.front(), result);
      standing.interval = gapBehind(run, classification.order[place - 1], result);
    }
    for (int lap = 1; lap <= result.laps; ++lap) {
      standing.lapTimes.push_back(secondsOf(car.lap(lap).seconds));
    }
    // Each lap's mark, for the laps the standings count.
    standing.lapFlags = run::lapFlags(car);
    standing.lapFlags.resize(standing.lapTimes.size());
    if (result.laps == car.lapCount() && result.laps > 0) {
      // The best lap, the average and the speed are the report's own statistics.
      const figures::LapStats stats = figures::lapStats(car, standings.trackLength);
      standing.average = secondsOf(stats.averageSeconds);
      for (int lap = 1; lap <= result.laps && standing.bestLap == 0; ++lap) {
        if (figures::shownLapSeconds(car.lap(lap).seconds) == stats.fastestSeconds) {
          standing.bestLap = lap;
          standing.best = standing.lapTimes[static_cast<std::size_t>(lap - 1)];
        }
      }
      if (standings.trackLength > 0 && stats.fastestSeconds > 0) {
        standing.bestSpeed = stats.fastestSpeed;
      }
    } else if (result.laps > 0) {
      // Laps after its finish count for nothing: the same arithmetic on the laps that count.
      float sum = 0;
      float fastest = 0;
      for (int lap = 1; lap <= result.laps; ++lap) {
        const float value = figures::shownLapSeconds(car.lap(lap).seconds);
        sum += value;
        if (lap == 1 || value < fastest) {
          fastest = value;
          standing.bestLap = lap;
          standing.best = standing.lapTimes[static_cast<std::size_t>(lap - 1)];
        }
      }
      standing.average = secondsOf(sum / static_cast<float>(result.laps));
      if (standings.trackLength > 0 && fastest > 0) {
        standing.bestSpeed = standings.trackLength / fastest * 3600.0f;
      }
    }
    if (result.laps > 0) {
      standing.last = standing.lapTimes.back();
      standing.total = secondsOf(result.lastCrossing);
    }
    standings.cars.push_back(std::move(standing));
  }
  if (practice) {
    for (std::size_t place = 1; place < standings.cars.size(); ++place) {
      standings.cars[place].gap = bestLapBehind(standings.cars.front(), standings.cars[place]);
      standings.cars[place].interval = bestLapBehind(standings.cars[place - 1], standings.cars[place]);
    }
  }

  // The lap chart: at each lap, the cars that completed it in the order they crossed.
  for (CarStanding& standing : standings.cars) {
    const run::Car& car = run.car(standing.car);
    for (int lap = 1; lap <= standing.laps; ++lap) {
      const float when = run::clockDifference(car.lap(lap).endClock, run.startClock());
      int position = 1;
      for (const CarResult& rival : classification.order) {
        if (rival.car == standing.car || rival.laps < lap) continue;
        const float rivalWhen =
            run::clockDifference(run.car(rival.car).lap(lap).endClock, run.startClock());
        if (rivalWhen < when || (rivalWhen == when && rival.car < standing.car)) ++position;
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
