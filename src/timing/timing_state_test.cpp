#include "timing/timing_state.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvelin::timing
