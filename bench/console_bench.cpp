// The console's costs that every step of the program pays: a check point with no press waiting,
// and the number text that every shown number goes through.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/console.hpp"
#include "console/number_text.hpp"

namespace {

using namespace korvelin;

class NullTerminal : public console::Terminal {
 public:
  void present(const console::Screen&, bool) override {}
  void waitForInput(double, std::vector<console::Key>&) override {}
  void bell() override {}
};

class FixedClock : public console::Clock {
 public:
  float clockSeconds() override { return 36000; }
};

// Every key armed and bound, as on the timing screen, and no mark set: one test of a flag.
void BM_CheckPointNoMark(benchmark::State& bench) {
  NullTerminal terminal;
  FixedClock clock;
  console::Console console(terminal, clock);
  int runs = 0;
  for (int key = 1; key <= 10; ++key) console.bindKey(key, [&runs] { ++runs; });
  console.armKey(0);
  for (auto _ : bench) {
    console.checkEvents();
    benchmark::ClobberMemory();
  }
  if (runs != 0) bench.SkipWithError("a handler ran without a press");
}
BENCHMARK(BM_CheckPointNoMark);

// Values of the kinds the program writes: lap counts, lap times, a speed and the exponent form.
void BM_NumberText(benchmark::State& bench) {
  const float values[] = {7, 1500, 65.25f, 0.5f, 83.607f, -12.125f, 1.5e-8f, 12345678};
  std::size_t i = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(console::numberText(values[i]));
    i = (i + 1) % std::size(values);
  }
}
BENCHMARK(BM_NumberText);

void BM_LapNumberField(benchmark::State& bench) {
  float lap = 1;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(console::formatNumberField(" ##", lap));
    lap = lap < 250 ? lap + 1 : 1;
  }
}
BENCHMARK(BM_LapNumberField);

}  // namespace
