// The report of a long practice day: eight cars with 1,500 laps each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "report/report.hpp"
#include "report/report_file.hpp"
#include "support/report_fixtures.hpp"

namespace {

using namespace korvelin;

run::RunModel longDay(int laps) {
  report::testing::RunBuilder run;
  for (int car = 1; car <= run::kCars; ++car) {
    std::vector<float> seconds;
    for (int lap = 1; lap <= laps; ++lap) {
      // The lap times vary without a random source, so every run measures the same data: lap 1 of
      // car 1 gives 38 / 64, so 55.59375 s, and no lap exceeds 55 + 999 / 64, about 70.6 s.
      seconds.push_back(55.0f + static_cast<float>((lap * 37 + car) % 1000) / 64);
    }
    run.name(car, "Car " + std::to_string(car)).laps(car, seconds);
  }
  return run.finished();
}

void BM_ReportText(benchmark::State& bench) {
  const run::RunModel run = longDay(static_cast<int>(bench.range(0)));
  std::size_t bytes = 0;
  for (auto _ : bench) {
    // The text is built and freed within each pass, so its size is copied out for the byte counter
    // and rate after the loop.
    const std::string text = report::reportText(run);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * bytes));
}
BENCHMARK(BM_ReportText)->Arg(1500)->Unit(benchmark::kMillisecond);

// The file part of a save: create, write, flush to disk and close.
void BM_SaveFile(benchmark::State& bench) {
  // Built once, before the timed loop, so that only saving is measured.
  const std::string text = report::reportText(longDay(1500));
  // A writable array, because mkdtemp replaces the six X's in place with the name it made.
  char dir[] = "/tmp/korvelin-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    bench.SkipWithError("no temporary directory");
    return;
  }
  const std::string name = std::string(dir) + "/report.txt";
  for (auto _ : bench) {
    std::string error;
    if (!report::saveFile(system::systemFileSystem(), name, text, &error))
      bench.SkipWithError("save failed");
  }
  // The file goes first, since rmdir removes only an empty directory.
  unlink(name.c_str());
  rmdir(dir);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond);

}  // namespace
