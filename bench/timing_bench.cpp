// The cost of the timing screen's work: one refresh pass with eight running cars, and the
// time text that every shown time goes through.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/console.hpp"
#include "timing/lap_timing.hpp"
#include "timing/time_text.hpp"

namespace {

using namespace korvelin;

class NullTerminal : public console::Terminal {
 public:
  void present(const console::Screen&, bool) override {}
  void waitForInput(double, std::vector<console::Key>&) override {}
  void bell() override {}
};

class HandClock : public console::Clock {
 public:
  float clockSeconds() override { return now; }
  float now = 36000;
};

// A timing screen in the middle of a run: eight cars with a running lap and a few laps each.
struct RunningScreen {
  RunningScreen() {
    state.setColumns();
    state.setRows();
    timing.setUpTimingScreen();
    timing.onStartKey();
    for (int lap = 0; lap <= 5; ++lap) {
      clock.now += 61.25f;
      for (int car = 1; car <= timing::kCars; ++car) timing.markLap(car);
    }
  }

  NullTerminal terminal;
  HandClock clock;
  console::Console console{terminal, clock};
  timing::TimingState state;
  timing::LapTiming timing{console, state};
};

// The pass at each new second: the elapsed time and all eight running laps are drawn.
void BM_RefreshPassEightCarsDue(benchmark::State& bench) {
  RunningScreen screen;
  for (auto _ : bench) {
    screen.clock.now += 1;
    benchmark::DoNotOptimize(screen.timing.refreshPass());
  }
}
BENCHMARK(BM_RefreshPassEightCarsDue);

// The same pass when every column is full and scrolls its 8 or 9 lap lines.
void BM_RefreshPassEightCarsScrolling(benchmark::State& bench) {
  RunningScreen screen;
  for (int lap = 0; lap <= 10; ++lap) {
    screen.clock.now += 61.25f;
    for (int car = 1; car <= timing::kCars; ++car) screen.timing.markLap(car);
  }
  for (auto _ : bench) {
    for (int car = 1; car <= timing::kCars; ++car) screen.state.car(car).row = car <= 4 ? 13 : 24;
    screen.clock.now += 1;
    benchmark::DoNotOptimize(screen.timing.refreshPass());
  }
}
BENCHMARK(BM_RefreshPassEightCarsScrolling);

// A pass within the same second, as after a key press: only the tests run.
void BM_RefreshPassNothingDue(benchmark::State& bench) {
  RunningScreen screen;
  screen.clock.now += 1.01f;
  screen.timing.refreshPass();
  for (auto _ : bench) benchmark::DoNotOptimize(screen.timing.refreshPass());
}
BENCHMARK(BM_RefreshPassNothingDue);

void BM_TimeTextThreeDecimals(benchmark::State& bench) {
  float seconds = 65.25f;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(timing::timeText(seconds, 3));
    seconds += 0.125f;
  }
}
BENCHMARK(BM_TimeTextThreeDecimals);

void BM_TimeTextNoDecimals(benchmark::State& bench) {
  float seconds = 65.25f;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(timing::timeText(seconds, 0));
    seconds += 1;
  }
}
BENCHMARK(BM_TimeTextNoDecimals);

}  // namespace
