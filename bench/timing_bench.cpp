// The cost of the timing screen's work: one refresh pass with eight running cars, a press and
// its withdrawal, and the time text that every shown time goes through.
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

// An ordinary press of a car key: the lap recorded, with its press kept, and printed.
void BM_MarkLap(benchmark::State& bench) {
  RunningScreen screen;
  for (auto _ : bench) {
    screen.clock.now += 0.5f;
    screen.timing.markLap(3);
  }
}
BENCHMARK(BM_MarkLap);

// Delete and a car key when the car has the given number of laps: the press taken back, the
// car's record played again from its presses, and its full column drawn; the press is made
// again outside the timing so that every round withdraws from the same number of laps.
void BM_WithdrawLastPress(benchmark::State& bench) {
  RunningScreen screen;
  for (int lap = 6; lap < bench.range(0); ++lap) {
    screen.clock.now += 61.25f;
    screen.timing.markLap(3);
  }
  for (auto _ : bench) {
    screen.timing.withdrawLastPress(3);
    bench.PauseTiming();
    screen.timing.markLap(3);
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_WithdrawLastPress)->Arg(10)->Arg(200)->Arg(1500);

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
