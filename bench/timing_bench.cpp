// The cost of the timing screen's work: one refresh pass with eight running cars, a press and
// its withdrawal in a pass, and the time text that every shown time goes through.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/console.hpp"
#include "figures/time_text.hpp"
#include "run/run.hpp"
#include "support/scripted_terminal.hpp"
#include "timing/lap_timing.hpp"

namespace {

using namespace korvelin;

// A timing screen in the middle of a run: eight cars with a running lap and a few laps each,
// reached through the keys of a scripted terminal. The benchmarks then move the clock by hand
// and let one wait, outside the measured part, collect their keys for the next pass.
struct RunningScreen {
  RunningScreen() {
    console.setColours(15, 0);
    terminal.at(36000).type("9").at(36001).press(console::functionKey(9));
    for (int lap = 0; lap <= 5; ++lap) {
      terminal.at(36001 + 61.25 * (lap + 1));
      for (int car = 1; car <= run::kCars; ++car) terminal.press(console::functionKey(car));
    }
    terminal.at(36001 + 61.25 * 7);
    try {
      timing.runLapTiming();
    } catch (const console::ScriptEnded&) {
    }
  }

  // Keys as a pass of the refresh loop finds them: they arrive in a wait that ends at once.
  void keys(const std::vector<console::Key>& keys) {
    terminal.at(clock.now());
    for (const console::Key& key : keys) terminal.press(key);
    console.waitUntil(clock.clockSeconds());
  }
  void advance(double seconds) { clock.set(clock.now() + seconds); }

  console::ScriptedClock clock{36000};
  console::ScriptedTerminal terminal{clock};
  console::Console console{terminal, clock};
  run::RunModel model;
  timing::LapTiming timing{console, model};
};

std::vector<console::Key> carKeys() {
  std::vector<console::Key> keys;
  for (int car = 1; car <= run::kCars; ++car) keys.push_back(console::functionKey(car));
  return keys;
}

// The pass at each new second: the elapsed time and all eight running laps are drawn.
void BM_RefreshPassEightCarsDue(benchmark::State& bench) {
  RunningScreen screen;
  for (auto _ : bench) {
    screen.advance(1);
    benchmark::DoNotOptimize(screen.timing.refreshPass());
  }
}
BENCHMARK(BM_RefreshPassEightCarsDue);

// The pass in which every car completes a lap in its full column, which then scrolls its 8 or
// 9 lap lines.
void BM_RefreshPassEightLapsScrolling(benchmark::State& bench) {
  RunningScreen screen;
  for (int lap = 0; lap <= 10; ++lap) {
    screen.advance(61.25);
    screen.keys(carKeys());
    screen.timing.refreshPass();
  }
  for (auto _ : bench) {
    bench.PauseTiming();
    screen.advance(1);
    screen.keys(carKeys());
    bench.ResumeTiming();
    benchmark::DoNotOptimize(screen.timing.refreshPass());
  }
}
BENCHMARK(BM_RefreshPassEightLapsScrolling);

// A pass within the same second, as after a key press: only the tests run.
void BM_RefreshPassNothingDue(benchmark::State& bench) {
  RunningScreen screen;
  screen.advance(1.01);
  screen.timing.refreshPass();
  for (auto _ : bench) benchmark::DoNotOptimize(screen.timing.refreshPass());
}
BENCHMARK(BM_RefreshPassNothingDue);

// An ordinary press of a car key in a pass: the lap recorded by the model and printed.
void BM_MarkLap(benchmark::State& bench) {
  RunningScreen screen;
  for (auto _ : bench) {
    bench.PauseTiming();
    screen.advance(0.5);
    screen.keys({console::functionKey(3)});
    bench.ResumeTiming();
    benchmark::DoNotOptimize(screen.timing.refreshPass());
  }
}
BENCHMARK(BM_MarkLap);

// Delete and a car key when the car has the given number of laps, in a pass: the press taken
// back and the car's column drawn; the press is made again outside the timing so that every
// round withdraws from the same number of laps.
void BM_WithdrawLastPress(benchmark::State& bench) {
  RunningScreen screen;
  for (int lap = 6; lap < bench.range(0); ++lap) {
    screen.advance(61.25);
    screen.keys({console::functionKey(3)});
    screen.timing.refreshPass();
  }
  for (auto _ : bench) {
    bench.PauseTiming();
    screen.keys({console::extendedKey(console::scan::Delete), console::functionKey(3)});
    bench.ResumeTiming();
    benchmark::DoNotOptimize(screen.timing.refreshPass());
    bench.PauseTiming();
    screen.advance(0.01);
    screen.keys({console::functionKey(3)});
    screen.timing.refreshPass();
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_WithdrawLastPress)->Arg(10)->Arg(200)->Arg(1500);

void BM_TimeTextThreeDecimals(benchmark::State& bench) {
  float seconds = 65.25f;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(figures::timeText(seconds, 3));
    seconds += 0.125f;
  }
}
BENCHMARK(BM_TimeTextThreeDecimals);

void BM_TimeTextNoDecimals(benchmark::State& bench) {
  float seconds = 65.25f;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(figures::timeText(seconds, 0));
    seconds += 1;
  }
}
BENCHMARK(BM_TimeTextNoDecimals);

}  // namespace
