#include "system/clock.hpp"

#include <gtest/gtest.h>

namespace korvelin::system {
namespace {

// The clock carried on from the time of day taken: whole hundredths, past midnight into the
// next day, the same singles as the time of day read directly.
TEST(CarriedClock, CountsOnInWholeHundredthsAndPastMidnight) {
  constexpr long long kNano = 1'000'000'000;
  constexpr long long kQpc = 10'000'000;  // a performance counter of 10 MHz
  struct Case {
    long long day, elapsed, perSecond;
    float expected;
  };
  const Case cases[] = {
      {36000 * kNano, 0, kNano, clockValue(10, 0, 0, 0)},
      {36000 * kNano + 123'456'789, 0, kNano, clockValue(10, 0, 0, 12)},
      {36000 * kNano, 3 * kNano + 9'999'999, kNano, clockValue(10, 0, 3, 0)},
      {36000 * kNano, 3 * kNano + 10'000'000, kNano, clockValue(10, 0, 3, 1)},
      {86399 * kNano + 990'000'000, 10'000'000, kNano, 0.0f},
      {86399 * kNano + 990'000'000, 2 * kNano + 20'000'000, kNano, clockValue(0, 0, 2, 1)},
      {3590 * kQpc, 3603 * kQpc - 3590 * kQpc, kQpc, clockValue(1, 0, 3, 0)},
      {(12 * 3600 + 34 * 60 + 56) * kQpc + 7'800'000, 0, kQpc, clockValue(12, 34, 56, 78)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(carriedClockValue(c.day, c.elapsed, c.perSecond), c.expected)
        << c.day << " + " << c.elapsed;
  }
}

// A resumed run goes on from the system's time of day, or from its last event when the system's
// lies less than half a day behind it.
TEST(CarriedClock, AResumeNeverGoesBehindTheRunsLastEvent) {
  constexpr long long kNano = 1'000'000'000;
  struct Case {
    long long system;
    float notBefore;
    long long expected;
  };
  const Case cases[] = {
      {36100 * kNano, -1, 36100 * kNano},                         // no run
      {36100 * kNano, 36050.25f, 36100 * kNano},                  // later: the outage counts
      {36040 * kNano, 36050.25f, 36050 * kNano + 250'000'000},    // set back since
      {100 * kNano, 86350.5f, 100 * kNano},                       // past midnight since
      {86390 * kNano, 20.0f, 20 * kNano},                         // set back across midnight
      {20000 * kNano, 70000.0f, 20000 * kNano},                   // more than half a day: ahead
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeOfDayNotBefore(c.system, c.notBefore, kNano), c.expected)
        << c.system << " not before " << c.notBefore;
  }
}

}  // namespace
}  // namespace korvelin::system
