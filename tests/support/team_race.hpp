// A team endurance race as the timer journals it: each team's car lapping at its own pace
// with a spread that repeats every seven laps, its stops at the moments the script gives,
// timed through the run model's operations with the journal's own writer observing it, in
// files in memory. For the tests and the benchmarks of the rules, the stints and penalties.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "journal/journal.hpp"
#include "run/entries.hpp"
#include "run/run.hpp"
#include "support/memory_file_system.hpp"
#include "support/scripted_terminal.hpp"

namespace korvelin::testing {

/// A stop of the script, in hundredths since F9: its entry to the pit lane and how long.
struct ScriptedStop {
  std::int64_t entry = 0;
  std::int64_t duration = 0;
};

/// One team's car in the script; times in hundredths.
struct TeamScript {
  run::Entry entry;
  std::int64_t firstCrossing = 0;   ///< Since F9: its first press, the start of lap 1.
  std::int64_t pace = 4000;         ///< Its mean lap.
  int phase = 0;                    ///< Where in the spread's seven laps its lap 1 falls.
  std::vector<ScriptedStop> stops;  ///< In time order.
};

/// A whole race of the script.
struct TeamRaceScript {
  std::string title = "Endurance";
  run::RaceRules rules;
  int raceSeconds = 4 * 3600;  ///< A timed race of this long.
  /// The cars lap until this long after F9 (hundredths; 0 for two minutes past the race's
  /// time), each one crossing more; F10 comes five seconds after the last crossing. No
  /// crossing from endAt on when it is set (more than 0), and F10 then at endAt.
  std::int64_t lapUntil = 0;
  std::int64_t endAt = 0;
  std::array<TeamScript, run::kCars> cars;  ///< Car 1 at index 0; a car with no entry stays out.
};

/// The spread of the laps about their pace, in hundredths, seven laps that add up to 0.
inline constexpr std::array<std::int64_t, 7> kLapSpread = {-62, 35, -18, 71, -44, 9, 9};

/// The clock's F9 in the script: 10:00:00.
inline constexpr std::int64_t kTeamRaceStart = 36000 * 100;

/// A car's crossings of the line in hundredths since F9: lap after lap at its pace and
/// spread, the lap in which a stop falls longer by the stop; the last at or after until.
inline std::vector<std::int64_t> crossingsOf(const TeamScript& car, std::int64_t until) {
  std::vector<std::int64_t> crossings{car.firstCrossing};
  std::size_t stop = 0;
  for (int lap = 0; crossings.back() < until; ++lap) {
    const std::int64_t from = crossings.back();
    std::int64_t next = from + car.pace + kLapSpread[static_cast<std::size_t>(lap + car.phase) % 7];
    while (stop < car.stops.size() && car.stops[stop].entry < next) {
      next += car.stops[stop].duration;
      ++stop;
    }
    crossings.push_back(next);
  }
  return crossings;
}

/// The journal of the race of script, as the timer writes it.
inline std::string teamRaceJournal(const TeamRaceScript& script) {
  system::MemoryFileSystem files;
  console::ScriptedClock clock(static_cast<double>(kTeamRaceStart) / 100.0);
  journal::Journal journal(clock, files, [] { return std::time_t{1'798'200'000}; });
  run::RunModel model;
  model.addObserver(journal);
  std::array<run::Entry, run::kCars> entries;
  for (std::size_t i = 0; i < run::kCars; ++i) entries[i] = script.cars[i].entry;
  model.chooseEvent(script.title, entries, script.rules);
  model.chooseSession({run::SessionKind::kTimedRace, script.raceSeconds, 0});

  // Every press and mark in the order they happen: 0 a press, 1 an entry, 2 an exit.
  struct Event {
    std::int64_t at;
    int car;
    int what;
  };
  std::vector<Event> events;
  // Two minutes past the race's time every car has crossed the line after the flag.
  const std::int64_t until =
      script.lapUntil > 0 ? script.lapUntil : (std::int64_t{script.raceSeconds} + 120) * 100;
  for (int car = 1; car <= run::kCars; ++car) {
    const TeamScript& team = script.cars[static_cast<std::size_t>(car - 1)];
    if (!team.entry.entered()) continue;
    for (const std::int64_t at : crossingsOf(team, until)) {
      if (script.endAt > 0 && at >= script.endAt) break;
      events.push_back({at, car, 0});
    }
    for (const ScriptedStop& stop : team.stops) {
      events.push_back({stop.entry, car, 1});
      events.push_back({stop.entry + stop.duration, car, 2});
    }
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.at < b.at; });
  std::int64_t last = 0;
  auto clockAt = [&clock](std::int64_t at) {
    clock.set(static_cast<double>(kTeamRaceStart + at) / 100.0);
    return clock.clockSeconds();
  };
  model.start(clockAt(0));
  for (const Event& e : events) {
    const float at = clockAt(e.at);
    if (e.what == 0) model.press(e.car, at);
    if (e.what == 1) model.enterPit(e.car, at);
    if (e.what == 2) model.leavePit(e.car, at);
    last = std::max(last, e.at);
  }
  model.finish(clockAt(script.endAt > 0 ? script.endAt : last + 500));
  model.removeObserver(journal);
  for (const auto& [name, text] : files.files) {
    if (name.find("korvelin-journal") != std::string::npos) return text;
  }
  return {};
}

}  // namespace korvelin::testing
