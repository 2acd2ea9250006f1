/*
 * Checks the two halves of the lap statistics: lapSecondsFromText on lap lines written out here or
 * made by lapLineOf, and lapStats on timers filled through addLap. The statistics take a lap's
 * time from its lap line, not from the value put in, so the expected figures are those of times
 * cut to the thousandth. Apart from one tolerance the floats are compared for equality, so a
 * change in where a sum is rounded can fail a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report.hpp"
#include "support/report_fixtures.hpp"

namespace korvelin::report {
namespace {

using testing::addLap;
using testing::lapLineOf;

struct LapLineCase {
  std::string line;
  float seconds;
};

TEST(LapSecondsFromText, ReadsLapLinesBackIntoSeconds) {
  // The expected values are rounded as the code rounds: 1439 minutes are 86340 seconds, and 59.992
  // becomes a float before it is added in double. The empty line has neither colon nor digits and
  // gives 0.
  const LapLineCase cases[] = {
      {"  1   1:12.339 ", 72.338997f},  // the single nearest to 72.339
      {"  2   1:10.554 ", 70.554001f},
      {" 12  12:30.000 ", 750},
      {"  9   0:59.959 ", 59.959f},
      {" 10   1:00.000 ", 60},
      {"100   2:05.250 ", 125.25f},
      {"200   9:59.900 ", 599.9f},
      {"  3   0:00.000 ", 0},
      {"  3   0:00.050 ", 0.05f},
      {"", 0},
      // Laps of 100 minutes or more: the minutes field is wider than two characters.
      {"  1  100:00.000 ", 6000},
      {"  7  600:00.000 ", 36000},
      {"  1  1439:59.992 ", static_cast<float>(86340.0 + static_cast<double>(59.992f))},
      // Lap numbers of four digits and more, with the time text at character 6 or moved right.
      {"1000  1:12.339 ", 72.338997f},
      {"1000   1:12.339 ", 72.338997f},
      {"9999 10:00.500 ", 600.5f},
      {"12345  123:04.000 ", 7384},
      // Ten million minutes come out of the time text in exponent form.
      {"  1  1E+07:00.000 ", 6e8f},
  };
  for (const LapLineCase& c : cases) {
    EXPECT_EQ(lapSecondsFromText(c.line), c.seconds) << '"' << c.line << '"';
  }
}

TEST(LapSecondsFromText, ReadsWhatLapMarkingWritesForEveryLapNumber) {
  for (int lap : {1, 9, 10, 99, 100, 200, 201, 999, 1000, 1500, 10000}) {
    for (float seconds : {65.25f, 754.5f, 5999.9f, 6000.0f, 6065.125f, 86399.99f}) {
      // The line of lap 1 sets the value that every lap number must give exactly. The near check
      // has little room at the top: floats near 86400 lie 1/128 apart, so 86399.99f is
      // 86399.9921875 and its text must read back as that same float.
      const float expected = lapSecondsFromText(lapLineOf(1, seconds));
      EXPECT_EQ(lapSecondsFromText(lapLineOf(lap, seconds)), expected)
          << "lap " << lap << ": " << lapLineOf(lap, seconds);
      // Read back to the thousandth that the time text keeps.
      EXPECT_NEAR(expected, seconds, 0.002f) << lapLineOf(1, seconds);
    }
  }
}

timing::CarTimer carWithLaps(std::initializer_list<float> laps) {
  timing::CarTimer car;
  for (float seconds : laps) addLap(car, seconds);
  return car;
}

// The laps put in add up to exactly 214 seconds, but their lines read 72.339, 70.554 and 71.105,
// which is why the total after lap 3 is 213.998.
TEST(LapStats, FollowsTheWorkedExampleLapByLap) {
  const timing::CarTimer car = carWithLaps({72.33984375f, 70.5546875f, 71.10546875f});
  struct Row {
    float total, average, fastest, slowest, counted;
  };
  const Row rows[] = {
      {72.338997f, 72.338997f, 72.338997f, 72.338997f, 1},
      {142.89301f, 71.446503f, 70.554001f, 72.338997f, 2},
      {213.99800f, 71.332664f, 70.554001f, 72.338997f, 3},
  };
  // maxLapCount cuts the count short, so one car of three laps gives the figures after each of
  // them.
  for (int n = 1; n <= 3; ++n) {
    const LapStats stats = lapStats(car, static_cast<float>(n), 0.75f);
    const Row& row = rows[n - 1];
    SCOPED_TRACE("after lap " + std::to_string(n));
    EXPECT_TRUE(stats.hasLaps);
    EXPECT_EQ(stats.totalSeconds, row.total);
    EXPECT_EQ(stats.averageSeconds, row.average);
    EXPECT_EQ(stats.fastestSeconds, row.fastest);
    EXPECT_EQ(stats.slowestSeconds, row.slowest);
    EXPECT_EQ(stats.lapsCounted, row.counted);
  }
  // The average speed comes from the average time: 0.75 / 71.332664 * 3600 is 37.8508, whereas the
  // mean of the three lap speeds would be about 37.855.
  const LapStats stats = lapStats(car, 3, 0.75f);
  EXPECT_EQ(stats.fastestSpeed, 38.268559f);
  EXPECT_EQ(stats.slowestSpeed, 37.324268f);
  EXPECT_EQ(stats.averageSpeed, 37.850822f);
}

struct StatsCase {
  const char* what;
  std::vector<float> laps;
  // May differ from the number of laps: above it the first missing lap ends the count, below it
  // the later laps are left out.
  float maxLapCount;
  float trackLength;
  bool hasLaps;
  float counted, total, fastest, slowest, average;
  float fastestSpeed, slowestSpeed, averageSpeed;
};

// A missing lap and a lap of no time end the count alike, since both read as 0: {60, 0, 30, 30}
// counts 1 lap and leaves out the two of 30.
TEST(LapStats, CountsLapsUpToTheFirstMissingOrZeroLap) {
  // clang-format off
  const StatsCase cases[] = {
      // what, laps, maxLapCount, trackLength,
      //   hasLaps, counted, total, fastest, slowest, average, three speeds
      {"one lap of a minute on 1.2 km", {60}, 1, 1.2f,
       true, 1, 60, 60, 60, 60, 72, 72, 72},
      {"3 laps while another car has 5", {60, 90, 75}, 5, 1.5f,
       true, 3, 225, 60, 90, 75, 90, 60, 72},
      {"a lap of 0 seconds as lap 2 ends the count", {60, 0, 30, 30}, 4, 1,
       true, 1, 60, 60, 60, 60, 60, 60, 60},
      {"a lap of 0 seconds as lap 1 leaves no statistics", {0, 60, 60}, 3, 1,
       false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"no laps", {}, 0, 1,
       false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"laps beyond maxLapCount are left out", {60, 120, 30}, 2, 1,
       true, 2, 180, 60, 120, 90, 60, 30, 40},
      {"two equal fastest laps", {80, 60, 60, 100}, 4, 1,
       true, 4, 300, 60, 100, 75, 60, 36, 48},
      {"a track length never entered", {60, 120}, 2, 0,
       true, 2, 180, 60, 120, 90, 0, 0, 0},
      {"a negative track length", {60, 120}, 2, -1,
       true, 2, 180, 60, 120, 90, -60, -30, -40},
      {"laps of 100 minutes and more", {6000, 7200}, 2, 10,
       true, 2, 13200, 6000, 7200, 6600, 6, 5, static_cast<float>(10.0 / 6600 * 3600)},
  };
  // clang-format on
  for (const StatsCase& c : cases) {
    SCOPED_TRACE(c.what);
    timing::CarTimer car;
    for (float seconds : c.laps) addLap(car, seconds);
    const LapStats stats = lapStats(car, c.maxLapCount, c.trackLength);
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

TEST(LapStats, CountsLapsBeyondTheFirstThousand) {
  timing::CarTimer car;
  // Lap 1100 is the only fast one, so 50.5 comes out only if the count gets that far and a lap
  // number of four digits does not spoil the reading.
  for (int lap = 1; lap <= 1200; ++lap) addLap(car, lap == 1100 ? 50.5f : 60.25f);
  const LapStats stats = lapStats(car, 1200, 1);
  EXPECT_EQ(stats.lapsCounted, 1200);
  EXPECT_EQ(stats.fastestSeconds, 50.5f);
  EXPECT_EQ(stats.slowestSeconds, 60.25f);
}

}  // namespace
}  // namespace korvelin::report
