// A team race's journal read, classified with race control's decisions and written as the
// results sheet: eight teams lapping about 40 s, with 200 stops in 24 hours (one an hour a
// team for the shorter races), against a one-hour race.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>

#include "decisions/decisions.hpp"
#include "journal/journal_reader.hpp"
#include "page/results_sheet.hpp"
#include "standings/standings.hpp"
#include "support/team_race.hpp"

namespace {

using namespace korvelin;

// A race of hours: eight teams of two drivers, stops spread evenly over the race, 25 a team in 24
// hours (200 in all), at least one each. A race is shorter than a day, whose clock reads the
// same again 24 hours after F9: the 24 hours are three minutes short, so that every car
// takes the flag, and F10 comes, before then.
korvelin::testing::TeamRaceScript raceOf(int hours) {
  korvelin::testing::TeamRaceScript script;
  script.raceSeconds = std::min(hours * 3600, 24 * 3600 - 180);
  script.rules.minimumPitSeconds = 60;
  const int stops = std::max(1, 25 * hours / 24);
  script.rules.mandatoryStops = stops;
  script.rules.maximumStintSeconds = 3600;
  script.rules.minimumDriveSeconds = hours * 1200;
  for (int c = 1; c <= run::kCars; ++c) {
    korvelin::testing::TeamScript& car = script.cars[static_cast<std::size_t>(c - 1)];
    car.entry = {
        "Team " + std::to_string(c), "", {"A" + std::to_string(c), "B" + std::to_string(c)}};
    car.firstCrossing = 500 + 25 * c;
    car.pace = 3800 + 50 * c;
    car.phase = c;
    const std::int64_t every = std::int64_t{script.raceSeconds} * 100 / (stops + 1);
    for (int s = 1; s <= stops; ++s) car.stops.push_back({every * s + 1000 * c, (60 + c) * 100});
  }
  return script;
}

// Arg: the race's hours.
void BM_TeamRaceSheet(benchmark::State& bench) {
  const int hours = static_cast<int>(bench.range(0));
  const std::string journalText = korvelin::testing::teamRaceJournal(raceOf(hours));
  const std::string decisionsText =
      "korvelin-decisions 1\n"
      "1 10:30:00 penalty 3 stop-go\n"
      "2 10:40:00 penalty 5 +10 Unsafe release\n"
      "3 10:45:00 driver 2 1 Zed\n";
  std::size_t bytes = 0;
  for (auto _ : bench) {
    journal::JournalRun run;
    journal::JournalError error;
    if (!journal::readJournal(journalText, &run, &error)) {
      bench.SkipWithError(error.message.c_str());
      return;
    }
    decisions::Decisions decisions;
    decisions::DecisionsError decisionsError;
    if (!decisions::readDecisions(decisionsText, &decisions, &decisionsError)) {
      bench.SkipWithError(decisionsError.message.c_str());
      return;
    }
    page::SheetOptions options;
    options.decisions = &decisions;
    const std::string sheet =
        page::resultsSheet(run.model, "korvelin-journal-20261224-100000.txt", options);
    bytes = sheet.size();
    benchmark::DoNotOptimize(sheet.data());
  }
  journal::JournalRun run;
  journal::JournalError error;
  decisions::Decisions decisions;
  decisions::DecisionsError decisionsError;
  if (!journal::readJournal(journalText, &run, &error) ||
      !decisions::readDecisions(decisionsText, &decisions, &decisionsError)) {
    return;
  }
  const standings::Standings standings = standings::computeStandings(run.model, decisions);
  std::size_t laps = 0;
  for (const standings::CarStanding& car : standings.cars)
    laps += static_cast<std::size_t>(car.laps);
  bench.counters["laps"] = static_cast<double>(laps);
  bench.counters["stops"] = static_cast<double>(std::accumulate(
      standings.cars.begin(), standings.cars.end(), 0,
      [](int sum, const standings::CarStanding& car) { return sum + car.stints.stops; }));
  bench.counters["breaches"] = static_cast<double>(standings.breaches.size());
  bench.counters["journal_bytes"] = static_cast<double>(journalText.size());
  bench.counters["sheet_bytes"] = static_cast<double>(bytes);
  bench.SetComplexityN(hours);
}
BENCHMARK(BM_TeamRaceSheet)
    ->Arg(1)
    ->Arg(24)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
