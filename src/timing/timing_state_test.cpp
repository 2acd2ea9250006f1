#include "timing/timing_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "timing/lap_timing.hpp"
#include "timing/run_clock.hpp"

namespace korvelin::timing {
namespace {

TEST(TimingStateTest, ProgramStartValues) {
  TimingState state;
  state.setColumns();
  state.setRows();
  const float columns[] = {6, 23, 41, 59, 6, 23, 41, 59};
  for (int n = 1; n <= kCars; ++n) {
    const CarTimer& car = state.car(n);
    EXPECT_EQ(car.carName, std::string(12, '\0'));
    EXPECT_EQ(car.column, columns[n - 1]);
    EXPECT_EQ(car.row, n <= 4 ? 4 : 14);
    EXPECT_EQ(car.lapStart, 0);
    EXPECT_EQ(car.lapCount, 0);
    EXPECT_EQ(car.lapLog.size(), static_cast<std::size_t>(kLapLogSize + 1));
  }
  EXPECT_EQ(state.timingStarted, 0);
  EXPECT_EQ(state.maxLapCount, 0);
}

TEST(TimingStateTest, RunResetEmptiesEveryLapAndKeepsTheRest) {
  TimingState state;
  state.setColumns();
  CarTimer& car = state.car(7);
  car.carName = "Blue        ";
  car.lapStart = 100;
  car.lastMark = 150;
  car.lastLapSeconds = 50;
  car.lastRefresh = 151;
  car.lapCount = 250;
  car.lapText = " 0:50.000";
  car.row = 23;
  car.lapLog.resize(251, "old");
  state.elapsedText = " 5:00.";
  state.maxLapCount = 250;

  state.resetRun();

  EXPECT_EQ(car.lapStart, 0);
  EXPECT_EQ(car.lastMark, 0);
  EXPECT_EQ(car.lastLapSeconds, 0);
  EXPECT_EQ(car.lapCount, 0);
  EXPECT_EQ(car.lapText, "");
  EXPECT_EQ(car.row, 14);
  EXPECT_EQ(car.lapLog.size(), static_cast<std::size_t>(kLapLogSize + 1));
  for (int n = 1; n <= 250; ++n) EXPECT_EQ(car.lapLine(n), "") << n;
  EXPECT_EQ(car.carName, "Blue        ");
  EXPECT_EQ(car.column, 41);
  EXPECT_EQ(car.lastRefresh, 151);
  EXPECT_EQ(state.elapsedText, " 5:00.");
  EXPECT_EQ(state.maxLapCount, 250);
}

TEST(TimingStateTest, LapLineOutsideTheLogIsEmpty) {
  CarTimer car;
  car.lapLog[1] = "  1   1:05.250 ";
  EXPECT_EQ(car.lapLine(1), "  1   1:05.250 ");
  EXPECT_EQ(car.lapLine(0), "");
  EXPECT_EQ(car.lapLine(-3), "");
  EXPECT_EQ(car.lapLine(201), "");
}

TEST(LapLineTest, TimeTextStaysAtCharacterSix) {
  const struct {
    float lap;
    const char* lapText;
    const char* line;
  } cases[] = {
      {1, " 1:05.250", "  1   1:05.250 "},   {9, " 0:00.000", "  9   0:00.000 "},
      {10, "10:00.000", " 10  10:00.000 "},  {12, "12:34.500", " 12  12:34.500 "},
      {100, " 1:05.250", "100   1:05.250 "}, {250, " 1:05.250", "250   1:05.250 "},
      {999, " 0:59.959", "999   0:59.959 "}, {1000, " 1:05.250", "1000  1:05.250 "},
      {3, "100:00.000", "  3  100:00.000 "},
  };
  for (const auto& c : cases) {
    const std::string line = lapLineText(c.lap, c.lapText);
    EXPECT_EQ(line, c.line) << c.lap;
    EXPECT_EQ(line.substr(5, std::string(c.lapText).size()), c.lapText) << c.lap;
  }
}

TEST(RunClockTest, DifferencesAcrossMidnightAreTrueDurations) {
  EXPECT_EQ(clockDifference(36070.5f, 36000.0f), 70.5f);
  EXPECT_EQ(clockDifference(5.0f, 5.0f), 0.0f);
  // 86380.5 to 45.75 the next day: 19.5 seconds before midnight and 45.75 after it.
  EXPECT_EQ(clockDifference(45.75f, 86380.5f), 65.25f);
  EXPECT_EQ(clockDifference(0.0f, 86399.0f), 1.0f);
}

TEST(RunClockTest, OnceASecond) {
  const struct {
    float last;
    float now;
    bool due;
  } cases[] = {
      {0, 0.5f, false},  // never shown, but the clock is not past 1 yet
      {0, 1.5f, true},   // never shown: due at the first pass
      {100.2f, 100.9f, false},
      {100.2f, 101.0f, false},  // strictly past the next whole second
      {100.2f, 101.01f, true},
      {100.9f, 101.5f, true},  // the next whole second, not a full second later
      {86399.5f, 0.2f, true},  // the clock passed midnight since: due at once
      {86399.5f, 86399.9f, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isDue(c.last, c.now), c.due) << c.last << " " << c.now;
}

// A car's record as a run leaves it, with the refresh loop's part played by hand: at every
// whole second in which the car has a running lap its full column scrolls and lastRefresh is
// set, as the loop's passes do.
class PressPlayer {
 public:
  explicit PressPlayer(int car) : car_(car) {
    state_.setColumns();
    state_.setRows();
    state_.resetRun();
  }

  // Presses at these script times (seconds from a midnight; the clock is the time of day),
  // with the refresh seconds in between.
  PressPlayer& press(std::vector<double> times) {
    for (double t : times) {
      refreshUpTo(t);
      state_.recordPress(car_, clockAt(t));
    }
    return *this;
  }
  PressPlayer& withdraw(double t, bool expected = true) {
    refreshUpTo(t);
    EXPECT_EQ(state_.withdrawLastPress(car_), expected) << t;
    return *this;
  }
  const CarTimer& at(double t) {
    refreshUpTo(t);
    return state_.car(car_);
  }
  const TimingState& state() const { return state_; }

 private:
  static float clockAt(double t) { return static_cast<float>(std::fmod(t, 86400.0)); }

  void refreshUpTo(double t) {
    for (double s = std::floor(now_) + 1; s <= t; s += 1) {
      CarTimer& c = state_.car(car_);
      if (c.lapStart == 0) continue;
      const float full = car_ <= 4 ? 13 : 24;
      if (c.row >= full) c.row = full - 1;
      c.lastRefresh = clockAt(s);
    }
    now_ = std::max(now_, t);
  }

  int car_;
  double now_ = 0;
  TimingState state_;
};

void expectSameCar(const CarTimer& got, const CarTimer& want, const std::string& what) {
  EXPECT_EQ(got.lapStart, want.lapStart) << what;
  EXPECT_EQ(got.lastMark, want.lastMark) << what;
  EXPECT_EQ(got.lastLapSeconds, want.lastLapSeconds) << what;
  EXPECT_EQ(got.lastRefresh, want.lastRefresh) << what;
  EXPECT_EQ(got.column, want.column) << what;
  EXPECT_EQ(got.row, want.row) << what;
  EXPECT_EQ(got.lapCount, want.lapCount) << what;
  EXPECT_EQ(got.lapText, want.lapText) << what;
  EXPECT_EQ(got.lapLog, want.lapLog) << what;
  ASSERT_EQ(got.presses.size(), want.presses.size()) << what;
  for (std::size_t i = 0; i < got.presses.size(); ++i) {
    EXPECT_EQ(got.presses[i].clock, want.presses[i].clock) << what << " press " << i;
  }
}

// Laps of 60 seconds and a little, from 10:00:00.
std::vector<double> lapPresses(int presses, double start = 36000) {
  std::vector<double> times;
  for (int i = 0; i < presses; ++i) times.push_back(start + i * 60.25 + (i % 7) * 0.125);
  return times;
}

TEST(WithdrawLastPressTest, LeavesTheCarAsARunWithoutThosePresses) {
  const double m = 86400;  // the midnight that ends the first day
  const struct {
    const char* what;
    int car;
    std::vector<double> presses;
    int withdrawn;
  } cases[] = {
      {"one press", 2, {36000.5}, 1},
      {"three laps", 1, lapPresses(4), 1},
      {"the lap that completes a lower column", 6, lapPresses(11), 1},
      {"a column that has scrolled", 3, lapPresses(14), 1},
      {"a column that scrolled falls back below full", 4, lapPresses(10), 1},
      {"two in a row", 5, lapPresses(5), 2},
      {"every press", 7, lapPresses(3), 3},
      {"a lap across midnight", 8, {m - 70.5, m - 10.25, m + 55.125}, 1},
      {"back to the lap before midnight", 1, {m - 70.5, m - 10.25, m + 55.125, m + 120}, 2},
      {"a press at midnight exactly", 2, {m - 30, m, m + 40}, 1},
      {"past the 200 laps of the log", 3, lapPresses(206), 1},
      {"back to 200 laps", 5, lapPresses(202), 1},
  };
  for (const auto& c : cases) {
    const double last = c.presses.back();
    PressPlayer withPress(c.car);
    withPress.press(c.presses);
    double t = last + 1.5;
    for (int i = 0; i < c.withdrawn; ++i, t += 0.75) withPress.withdraw(t);

    PressPlayer without(c.car);
    without.press(std::vector<double>(c.presses.begin(), c.presses.end() - c.withdrawn));
    // Compared at once, before the next refresh, and seconds later, when refreshes went on.
    for (double when : {t - 0.75, t + 3.0}) {
      expectSameCar(withPress.at(when), without.at(when), c.what);
    }
  }
}

TEST(WithdrawLastPressTest, ACarWithoutAPressAndTheOtherCarsStayAsTheyAre) {
  PressPlayer player(3);
  player.withdraw(36000, false);
  const CarTimer untouched = player.at(36001);
  EXPECT_EQ(untouched.lapStart, 0);
  EXPECT_EQ(untouched.row, 4);

  TimingState state;
  state.setColumns();
  state.setRows();
  state.resetRun();
  for (int car = 1; car <= kCars; ++car) {
    for (double t : lapPresses(4 + car)) state.recordPress(car, static_cast<float>(t));
  }
  const TimingState before = state;
  ASSERT_TRUE(state.withdrawLastPress(5));
  EXPECT_EQ(state.car(5).lapCount, before.car(5).lapCount - 1);
  for (int car = 1; car <= kCars; ++car) {
    if (car != 5) expectSameCar(state.car(car), before.car(car), "car " + std::to_string(car));
  }
  // The start key forgets the presses of the run: none of them can be withdrawn afterwards.
  state.resetRun();
  EXPECT_FALSE(state.withdrawLastPress(5));
  EXPECT_TRUE(state.car(5).presses.empty());
}

}  // namespace
}  // namespace korvelin::timing
