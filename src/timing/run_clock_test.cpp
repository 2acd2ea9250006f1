#include "timing/run_clock.hpp"

#include <gtest/gtest.h>

namespace korvelin::timing {
namespace {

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
