#include "run/lap_flags.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// A lap in which the car entered, left or stood in the pit lane is marked pit, not long; the
// laps around it stay as the median says. Each case: presses and pit marks as (time, 'p' for
// a press, 'i' for an entry, 'o' for an exit, 'w' for the last pit mark taken back).
TEST(LapFlagsTest, TheLapsOfAStopAreMarkedPit) {
  const struct {
    const char* what;
    std::vector<std::pair<float, char>> events;
    std::vector<std::string> marks;
  } cases[] = {
      {"in and out within one lap",
       {{0, 'p'}, {60, 'p'}, {120, 'p'}, {180, 'p'}, {200, 'i'}, {260, 'o'}, {300, 'p'},
        {360, 'p'}},
       {"", "", "", "pit", ""}},
      // The pit lane crosses the line: the crossing there ends the in-lap and starts the
      // out-lap, both marked.
      {"the line crossed in the pit lane",
       {{0, 'p'}, {60, 'p'}, {120, 'p'}, {180, 'p'}, {220, 'i'}, {250, 'p'}, {280, 'o'},
        {330, 'p'}, {390, 'p'}},
       {"", "", "", "pit", "pit", ""}},
      // A long stop: the car crosses twice in the pit lane; the lap wholly in it is pit too.
      {"a lap wholly in the pit lane",
       {{0, 'p'}, {60, 'p'}, {100, 'i'}, {120, 'p'}, {300, 'p'}, {310, 'o'}, {380, 'p'}},
       {"", "pit", "pit", "pit"}},
      {"still in the pit lane", {{0, 'p'}, {60, 'p'}, {90, 'i'}, {200, 'p'}}, {"", "pit"}},
      {"an entry taken back", {{0, 'p'}, {60, 'p'}, {90, 'i'}, {95, 'w'}, {120, 'p'}}, {"", ""}},
      // An exit taken back after the next crossing: the car stood in the pit lane all along.
      {"an exit taken back",
       {{0, 'p'}, {30, 'i'}, {40, 'o'}, {60, 'p'}, {70, 'w'}, {120, 'p'}},
       {"pit", "pit"}},
      // A mark before the car's first press makes no lap of its own.
      {"a start from the pit lane", {{0, 'i'}, {20, 'o'}, {30, 'p'}, {90, 'p'}}, {""}},
  };
  for (const auto& c : cases) {
    RunModel run;
    run.start(36000);
    for (const auto& [at, what] : c.events) {
      const float clock = 36000 + at;
      if (what == 'p') run.press(1, clock);
      if (what == 'i') run.enterPit(1, clock);
      if (what == 'o') run.leavePit(1, clock);
      if (what == 'w') run.withdrawPitMark(1);
    }
    std::vector<std::string> words;
    for (LapFlag flag : lapFlags(run.car(1))) words.emplace_back(lapFlagWord(flag));
    EXPECT_EQ(words, c.marks) << c.what;
  }
}

// The operator's corrections say more of a lap than the stop: split, resumed and stopped come
// before pit.
TEST(LapFlagsTest, SplitAndResumedComeBeforePit) {
  RunModel run;
  run.start(36000);
  run.press(1, 36000);
  run.enterPit(1, 36030);
  run.press(1, 36120);
  run.split(1);
  EXPECT_EQ(lapFlags(run.car(1)), (std::vector<LapFlag>{LapFlag::kSplit, LapFlag::kSplit}));
  run.resume();
  run.press(1, 36200);
  EXPECT_EQ(lapFlags(run.car(1)).back(), LapFlag::kResumed);
  run.press(1, 36260);  // still in the pit lane
  EXPECT_EQ(lapFlags(run.car(1)).back(), LapFlag::kPit);
}

}  // namespace
}  // namespace korvelin::run
