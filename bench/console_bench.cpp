// What the console's hot paths cost: the check point that stands before every step of the
// program, and the number texts that every refresh pass and report line makes.
#include <benchmark/benchmark.h>

#include "console/console.hpp"
#include "figures/number_text.hpp"
#include "support/scripted_terminal.hpp"

namespace korvelin::console {
namespace {

void BM_CheckEventsWithNoMark(benchmark::State& state) {
  ScriptedClock clock;
  ScriptedTerminal terminal(clock);
  Console console(terminal, clock);
  int runs = 0;
  for (int key = 1; key <= 10; ++key) console.bindKey(key, [&runs] { ++runs; });
  console.armKey(0);
  for (auto _ : state) {
    console.checkEvents();
    benchmark::ClobberMemory();
  }
  if (runs != 0) state.SkipWithError("a handler ran");
}
BENCHMARK(BM_CheckEventsWithNoMark);

void BM_NumberText(benchmark::State& state) {
  const float values[] = {73.125f, 0.5f, 1234.567f, 12.0f, 1.5e-8f, 65536.0078f};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(figures::numberText(values[i++ % 6]));
  }
}
BENCHMARK(BM_NumberText);

void BM_FormatNumberFieldSpeed(benchmark::State& state) {
  const float values[] = {38.43416f, -12.3456f, 0.5f, 999.9995f, 1234.5f, 0.0f};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        figures::formatNumberField("     Fast lap speed = ###.### mph", values[i++ % 6]));
  }
}
BENCHMARK(BM_FormatNumberFieldSpeed);

void BM_FormatNumberFieldLapNumber(benchmark::State& state) {
  float lap = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(figures::formatNumberField(" ##", lap));
    lap = lap >= 120 ? 1 : lap + 1;
  }
}
BENCHMARK(BM_FormatNumberFieldLapNumber);

}  // namespace
}  // namespace korvelin::console
