// What korvelin-live does with one press, step by step, at hour 1 and hour 24 of eight cars
// (a lap each 40 s): the standings worked out whole or kept up to date, the change to the
// viewers, the feed's records.
#include <benchmark/benchmark.h>

#include "page/standings_json.hpp"
#include "rmonitor/rmonitor_feed.hpp"
#include "run/run.hpp"
#include "standings/standings.hpp"
#include "standings/standings_updater.hpp"

namespace {

using namespace korvelin;

run::RunModel raceOf(int hours) {
  run::RunModel model;
  model.chooseSession({run::SessionKind::kTimedRace, 86400, 0});
  model.start(0);
  for (int lap = 0; lap < hours * 90; ++lap) {
    for (int car = 1; car <= 8; ++car) model.press(car, static_cast<float>(lap * 40 + car * 5));
  }
  return model;
}

void BM_Standings(benchmark::State& bench) {
  const run::RunModel model = raceOf(static_cast<int>(bench.range(0)));
  for (auto _ : bench) benchmark::DoNotOptimize(standings::computeStandings(model));
}
BENCHMARK(BM_Standings)->Arg(1)->Arg(24)->Unit(benchmark::kMicrosecond);

// One press more, applied to the standings the press before left, from hour 1 or hour 23 on
// for an hour of presses (a run ends within a day of its start, so not from hour 24).
void BM_StandingsPress(benchmark::State& bench) {
  run::RunModel model = raceOf(static_cast<int>(bench.range(0)));
  standings::StandingsUpdater updater;
  model.addObserver(updater);
  benchmark::DoNotOptimize(updater.standings(model));
  int press = static_cast<int>(bench.range(0)) * 90 * 8;
  for (auto _ : bench) {
    const int car = press % 8 + 1;
    model.press(car, static_cast<float>(press / 8 * 40 + car * 5));
    ++press;
    benchmark::DoNotOptimize(updater.standings(model));
  }
  if (updater.wholeComputations() != 1) bench.SkipWithError("a press was worked out whole");
  model.removeObserver(updater);
}
BENCHMARK(BM_StandingsPress)->Arg(1)->Arg(23)->Iterations(720)->Unit(benchmark::kMicrosecond);

void BM_DocumentChange(benchmark::State& bench) {
  const run::RunModel model = raceOf(static_cast<int>(bench.range(0)));
  const standings::Standings now = standings::computeStandings(model);
  page::DocumentChanges changes;
  float clock = 80000;
  for (auto _ : bench) benchmark::DoNotOptimize(changes.next(now, {"j", "", clock += 0.25f, ""}));
}
BENCHMARK(BM_DocumentChange)->Arg(1)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_FeedUpdate(benchmark::State& bench) {
  const run::RunModel model = raceOf(static_cast<int>(bench.range(0)));
  const standings::Standings now = standings::computeStandings(model);
  rmonitor::Feed feed;
  float clock = 80000;
  for (auto _ : bench) benchmark::DoNotOptimize(feed.update(model, now, {"j", "", clock += 0.25f, ""}));
}
BENCHMARK(BM_FeedUpdate)->Arg(1)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
