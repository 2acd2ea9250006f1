#include "run/lap_flags.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvelin::run {
namespace {

// The words of car 1's marks after presses making laps of these seconds from 10:00:00.
std::vector<std::string> marksOfLaps(const std::vector<float>& laps) {
  RunModel run;
  run.start(36000);
  float clock = 36000;
  run.press(1, clock);
  for (float seconds : laps) run.press(1, clock += seconds);
  std::vector<std::string> words;
  for (LapFlag flag : lapFlags(run.car(1))) words.emplace_back(lapFlagWord(flag));
  return words;
}

TEST(LapFlagsTest, ALapIsComparedWithTheMedianOfTheLapsBeforeIt) {
  const struct {
    const char* what;
    std::vector<float> laps;
    std::vector<std::string> marks;
  } cases[] = {
      {"no laps", {}, {}},
      {"the first three are never compared", {60, 10, 200}, {"", "", ""}},
      {"steady laps", {60, 61, 59, 60, 62}, {"", "", "", "", ""}},
      {"a missed crossing: double length", {60, 61, 59, 120}, {"", "", "", "long"}},
      {"a crossing pressed twice: a sliver", {60, 61, 59, 10, 50}, {"", "", "", "short", ""}},
      // Median 60: 0.6 and 1.6 times it are 36 and 96, which are not beyond it.
      {"exactly at the limits", {60, 60, 60, 36, 96}, {"", "", "", "", ""}},
      {"just beyond them", {60, 60, 60, 35.9f, 96.1f}, {"", "", "", "short", "long"}},
      // The median of an even number of laps is the mean of the middle two: 55 here, so
      // 87.5 is within 1.6 times it (88) and 89 is not.
      {"an even number before it", {50, 60, 40, 70, 87.5f}, {"", "", "", "", ""}},
      {"an even number, beyond", {50, 60, 40, 70, 89}, {"", "", "", "", "long"}},
      // The lap is left out of its own median, and later laps do not change its mark: the
      // first slow laps stay long once the slower pace has become the median (lap 7's is 45).
      {"a mark stays", {30, 30, 30, 60, 60, 60, 60}, {"", "", "", "long", "long", "long", ""}},
      // A median that a stray lap cannot pull: the sliver counts, the median stays.
      {"strays count in the median", {60, 5, 60, 60, 61}, {"", "", "", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(marksOfLaps(c.laps), c.marks) << c.what;
}

TEST(LapFlagsTest, SplitResumedAndStoppedComeBeforeTheMedian) {
  RunModel run;
  run.start(36000);
  for (float clock : {36000.0f, 36060.0f, 36120.0f, 36180.0f}) run.press(1, clock);
  run.resume();
  run.press(1, 36400);  // lap 4 of 220 seconds, across the resume
  run.press(1, 36460);
  run.press(1, 36580);  // lap 6, of two laps: split into 60 and 60
  run.split(1);
  run.press(1, 36610);  // lap 8 of 30 seconds
  const std::vector<LapFlag> expected = {LapFlag::kNone,  LapFlag::kNone,    LapFlag::kNone,
                                         LapFlag::kResumed, LapFlag::kNone, LapFlag::kSplit,
                                         LapFlag::kSplit, LapFlag::kShort};
  EXPECT_EQ(lapFlags(run.car(1)), expected);

  // A split lap that ran through a resume is marked split.
  run.resume();
  run.press(1, 36900);
  run.split(1);
  EXPECT_EQ(lapFlags(run.car(1)).back(), LapFlag::kSplit);
  EXPECT_EQ(lapFlagWord(LapFlag::kResumed), "resumed");

  // A lap across a taken-back finish is marked stopped, before the median is asked; one
  // across a resume as well is marked resumed, and split before both.
  run.finish(36910);
  run.reopen();
  run.press(1, 37500);
  EXPECT_EQ(lapFlags(run.car(1)).back(), LapFlag::kStopped);
  run.finish(37510);
  run.reopen();
  run.resume();
  run.press(1, 37560);
  EXPECT_EQ(lapFlags(run.car(1)).back(), LapFlag::kResumed);
  run.split(1);
  EXPECT_EQ(lapFlags(run.car(1)).back(), LapFlag::kSplit);
  EXPECT_EQ(lapFlagWord(LapFlag::kStopped), "stopped");
  EXPECT_EQ(lapFlagWord(LapFlag::kNone), "");
}

TEST(LapFlagsTest, EveryCarHasItsOwnMedian) {
  RunModel run;
  run.start(36000);
  // Car 2 laps twice as fast as car 7; each car's laps are steady for itself.
  for (int i = 0; i <= 6; ++i) {
    run.press(2, 36000.0f + 30.0f * static_cast<float>(i));
    run.press(7, 36001.0f + 60.0f * static_cast<float>(i));
  }
  for (int car : {2, 7}) {
    for (LapFlag flag : lapFlags(run.car(car))) EXPECT_EQ(flag, LapFlag::kNone) << car;
  }
}

}  // namespace
}  // namespace korvelin::run
