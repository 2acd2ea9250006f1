// The report of a long practice day: eight cars with 1,500 laps each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "report/report.hpp"
#include "report/report_file.hpp"
#include "support/report_fixtures.hpp"

namespace {

using namespace korvelin;

timing::TimingState longDay(int laps) {
  timing::TimingState state;
  for (int car = 1; car <= timing::kCars; ++car) {
    report::testing::setName(state.car(car), "Car " + std::to_string(car));
    for (int lap = 1; lap <= laps; ++lap) {
      report::testing::addLap(state.car(car),
                              55.0f + static_cast<float>((lap * 37 + car) % 1000) / 64);
    }
  }
  report::testing::finishRun(state);
  return state;
}

void BM_ReportText(benchmark::State& bench) {
  const timing::TimingState state = longDay(static_cast<int>(bench.range(0)));
  std::size_t bytes = 0;
  for (auto _ : bench) {
    const std::string text = report::reportText(state, state.maxLapCount, -1, 0.75f);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * bytes));
}
BENCHMARK(BM_ReportText)->Arg(1500)->Unit(benchmark::kMillisecond);

// The file part of a save: create, write, flush to disk and close.
void BM_SaveFile(benchmark::State& bench) {
  const timing::TimingState state = longDay(1500);
  const std::string text = report::reportText(state, state.maxLapCount, -1, 0.75f);
  char dir[] = "/tmp/korvelin-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    bench.SkipWithError("no temporary directory");
    return;
  }
  const std::string name = std::string(dir) + "/report.txt";
  for (auto _ : bench) {
    std::string error;
    if (!report::saveFile(console::systemFileSystem(), name, text, &error))
      bench.SkipWithError("save failed");
  }
  unlink(name.c_str());
  rmdir(dir);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond);

}  // namespace
