// What korvelin-live does with one press, step by step, at hour 1 and hour 24 of eight cars
// (a lap each 40 s): the standings worked out, the change to the viewers, the feed's records.
#include <benchmark/benchmark.h>

#include "page/standings_json.hpp"
#include "rmonitor/rmonitor_feed.hpp"
#include "run/run.hpp"
#include "standings/standings.hpp"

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
