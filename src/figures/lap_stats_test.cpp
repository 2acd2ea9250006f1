/*
 * Pins lap statistics to exact single-precision values. The first tests check how a raw lap time
 * becomes the value its text states, by a table and by reading lap lines back. The later ones
 * build a car from a list of lap times and compare what lapStats returns for it. Floats are
 * compared with EXPECT_EQ and no tolerance, so a change in where the code rounds can fail a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/lap_stats.hpp"
#include "run/run.hpp"
#include "support/expected_report.hpp"
#include "support/report_fixtures.hpp"

namespace korvelin::figures {
namespace {

using report::testing::lapLineOf;
using report::testing::RunBuilder;

TEST(ShownLapSeconds, AreWhatTheLapsTimeTextSays) {
  const struct {
    float seconds;
    float shown;
  } cases[] = {
      {72.33984375f, 72.338997f},  // 1:12.339: the single nearest to 72.339
      {70.5546875f, 70.554001f},
      {750, 750},
      {59.96f, 59.959f},  // held as 59.9599990..., cut to 59.959
      {60, 60},
      {125.25f, 125.25f},
      {0, 0},
      {0.0009f, 0},  // shows as 0:00.000
      {0.05f, 0.05f},
      // Laps of 100 minutes or more: the minutes field is wider than two characters.
      {6000, 6000},
      {36000, 36000},
      {86399.99f, static_cast<float>(86340.0 + static_cast<double>(59.992f))},
  };
  for (const auto& c : cases) EXPECT_EQ(shownLapSeconds(c.seconds), c.shown) << c.seconds;
}

// The sweep stays below 6000 seconds, so the minutes never need more than two characters. ASSERT
// ends the test at the first mismatch instead of reporting thousands.
TEST(ShownLapSeconds, MatchTheLapLineReadBack) {
  // The lap line read back by the expectation's own reading of its characters.
  for (double s = 0; s < 5999; s += 0.3791) {
    const auto seconds = static_cast<float>(s);
    ASSERT_EQ(shownLapSeconds(seconds), expected::lapSecondsOfLine(lapLineOf(1, seconds)))
        << lapLineOf(1, seconds);
  }
}

run::Car carWithLaps(const std::vector<float>& laps) {
  RunBuilder run;
  return run.laps(1, laps).running().car(1);
}

// Totals add the shown values, not the raw ones: 72.339 + 70.554 gives about 142.893, and half of
// that is the average 71.4465.
TEST(LapStats, FollowsTheWorkedExampleLapByLap) {
  const std::vector<float> laps = {72.33984375f, 70.5546875f, 71.10546875f};
  struct Row {
    float total, average, fastest, slowest;
    int counted;
  };
  const Row rows[] = {
      {72.338997f, 72.338997f, 72.338997f, 72.338997f, 1},
      {142.89301f, 71.446503f, 70.554001f, 72.338997f, 2},
      {213.99800f, 71.332664f, 70.554001f, 72.338997f, 3},
  };
  // lapStats keeps nothing between calls, so each row gets a new car holding only the first n
  // laps.
  for (int n = 1; n <= 3; ++n) {
    const LapStats stats =
        lapStats(carWithLaps(std::vector<float>(laps.begin(), laps.begin() + n)), 0.75f);
    const Row& row = rows[n - 1];
    SCOPED_TRACE("after lap " + std::to_string(n));
    EXPECT_TRUE(stats.hasLaps);
    EXPECT_EQ(stats.totalSeconds, row.total);
    EXPECT_EQ(stats.averageSeconds, row.average);
    EXPECT_EQ(stats.fastestSeconds, row.fastest);
    EXPECT_EQ(stats.slowestSeconds, row.slowest);
    EXPECT_EQ(stats.lapsCounted, row.counted);
  }
  // Speeds come from lap times: 0.75 / 70.554 * 3600 is about 38.2686. The average speed uses the
  // average time and is not the mean of the lap speeds.
  const LapStats stats = lapStats(carWithLaps(laps), 0.75f);
  EXPECT_EQ(stats.fastestSpeed, 38.268559f);
  EXPECT_EQ(stats.slowestSpeed, 37.324268f);
  EXPECT_EQ(stats.averageSpeed, 37.850822f);
}

struct StatsCase {
  const char* what;
  std::vector<float> laps;
  float trackLength;
  bool hasLaps;
  int counted;
  float total, fastest, slowest, average;
  float fastestSpeed, slowestSpeed, averageSpeed;
};

// A zero lap stops the count for good, so in {60, 0, 30, 30} the faster 30s are ignored. When lap
// 1 is zero, hasLaps stays false and the speeds are not computed, which avoids dividing by zero.
TEST(LapStats, CountsLapsUpToTheFirstMissingOrZeroLap) {
  // clang-format off
  const StatsCase cases[] = {
      // what, laps, trackLength,
      //   hasLaps, counted, total, fastest, slowest, average, three speeds
      {"one lap of a minute on 1.2 km", {60}, 1.2f,
       true, 1, 60, 60, 60, 60, 72, 72, 72},
      {"three laps", {60, 90, 75}, 1.5f,
       true, 3, 225, 60, 90, 75, 90, 60, 72},
      {"a lap of 0 seconds as lap 2 ends the count", {60, 0, 30, 30}, 1,
       true, 1, 60, 60, 60, 60, 60, 60, 60},
      {"a lap shown as 0:00.000 ends it too", {60, 0.0009765625f, 30}, 1,
       true, 1, 60, 60, 60, 60, 60, 60, 60},
      {"a lap of 0 seconds as lap 1 leaves no statistics", {0, 60, 60}, 1,
       false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"no laps", {}, 1,
       false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"two equal fastest laps", {80, 60, 60, 100}, 1,
       true, 4, 300, 60, 100, 75, 60, 36, 48},
      {"a track length never entered", {60, 120}, 0,
       true, 2, 180, 60, 120, 90, 0, 0, 0},
      {"a negative track length", {60, 120}, -1,
       true, 2, 180, 60, 120, 90, -60, -30, -40},
      {"laps of 100 minutes and more", {6000, 7200}, 10,
       true, 2, 13200, 6000, 7200, 6600, 6, 5, static_cast<float>(10.0 / 6600 * 3600)},
  };
  // clang-format on
  for (const StatsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const LapStats stats = lapStats(carWithLaps(c.laps), c.trackLength);
    // The fields are compared even when hasLaps is false, which pins their zero defaults.
    EXPECT_EQ(stats.hasLaps, c.hasLaps);
    EXPECT_EQ(stats.lapsCounted, c.counted);
    EXPECT_EQ(stats.totalSeconds, c.total);
    EXPECT_EQ(stats.fastestSeconds, c.fastest);
    EXPECT_EQ(stats.slowestSeconds, c.slowest);
    EXPECT_EQ(stats.averageSeconds, c.average);
    EXPECT_EQ(stats.fastestSpeed, c.fastestSpeed);
    EXPECT_EQ(stats.slowestSpeed, c.slowestSpeed);
    EXPECT_EQ(stats.averageSpeed, c.averageSpeed);
  }
}

// Index 1099 is lap 1100, so 50.5 becomes the fastest only if counting runs past lap 1000.
TEST(LapStats, CountsLapsBeyondTheFirstThousand) {
  std::vector<float> laps(1200, 60.25f);
  laps[1099] = 50.5f;
  const LapStats stats = lapStats(carWithLaps(laps), 1);
  EXPECT_EQ(stats.lapsCounted, 1200);
  EXPECT_EQ(stats.fastestSeconds, 50.5f);
  EXPECT_EQ(stats.slowestSeconds, 60.25f);
}

}  // namespace
}  // namespace korvelin::figures
