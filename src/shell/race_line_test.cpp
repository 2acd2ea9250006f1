/*
 * Checks the race state text and the bell against scripted runs. The text tests go through
 * stateAfter, which replays presses, withdrawals, splits and finishes on a fresh run model,
 * classifies it and asks raceStateText for the line at a given clock; no console takes part. The
 * bell test drives a RaceLine on a scripted terminal instead and counts the bells, so there the
 * order of run events and update() calls matters.
 */
#include "shell/race_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_terminal.hpp"

namespace korvelin::shell {
namespace {

// One step of a run: a press of car at clock, a withdrawal (clock 0), a split (clock -1) or
// F10 (car 0).
struct Step {
  int car;
  float clock;
};

constexpr float kStart = 36000;  // F9 at 10:00:00

run::Session laps(int n) { return {run::SessionKind::kLapRace, 0, n}; }
run::Session timed(int seconds) { return {run::SessionKind::kTimedRace, seconds, 0}; }

// Each call builds its own run, so cases share nothing. The time now reaches the text only through
// the session clock.
std::string stateAfter(const run::Session& session, bool started, const std::vector<Step>& steps,
                       float now, bool bestLapInPractice = false) {
  run::RunModel run;
  run.chooseSession(session);
  if (started) run.start(kStart);
  for (const Step& step : steps) {
    // The car is looked at first: an F10 step such as {0, 36040} carries a positive clock and
    // would otherwise be taken as a press of car 0.
    if (step.car == 0) {
      run.finish(step.clock);
    } else if (step.clock == 0) {
      run.withdraw(step.car);
    } else if (step.clock < 0) {
      run.split(step.car);
    } else {
      run.press(step.car, step.clock);
    }
  }
  const standings::Classification race = standings::classify(run);
  return raceStateText(run, race, standings::sessionClock(race, now), bestLapInPractice);
}

// A 3-lap race of cars 1 and 2, each crossing the line first as the race starts.
const std::vector<Step> kGrid = {{1, 36000}, {2, 36001}};
// Puts the two opening crossings before the given steps. They complete no lap, so {1, 36030} after
// them is car 1's first lap, of 30 s.
std::vector<Step> grid(std::vector<Step> more) {
  std::vector<Step> all = kGrid;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

TEST(RaceLineTest, EachStateOfALapRace) {
  struct Case {
    const char* what;
    bool started;
    std::vector<Step> steps;
    std::string expected;
  };
  // The split turns car 1's one lap into two of the three, which leaves one, hence the white flag.
  // Car 2 wins its case with its third lap at 36087, when car 1 has only two.
  const Case cases[] = {
      {"before F9", false, {}, "3-lap race \xFA 3 laps to go"},
      {"on the grid", true, kGrid, "3-lap race \xFA 3 laps to go"},
      {"leader's first lap", true, grid({{1, 36030}}), "3-lap race \xFA 2 laps to go"},
      {"a withdrawn lap counts no more", true, grid({{1, 36030}, {1, 0}}),
       "3-lap race \xFA 3 laps to go"},
      {"a split lap counts as two", true, grid({{1, 36030}, {1, -1}}), "White flag: last lap"},
      {"white flag", true, grid({{1, 36030}, {2, 36032}, {1, 36060}}), "White flag: last lap"},
      {"chequered flag", true, grid({{1, 36030}, {2, 36032}, {1, 36060}, {2, 36063}, {1, 36090}}),
       "Chequered flag: car 1 wins \xFA 1 still to finish"},
      {"the second car wins when it gets there first", true,
       grid({{2, 36029}, {1, 36030}, {2, 36058}, {1, 36060}, {2, 36087}}),
       "Chequered flag: car 2 wins \xFA 1 still to finish"},
      {"every car home", true,
       grid({{1, 36030}, {2, 36032}, {1, 36060}, {2, 36063}, {1, 36090}, {2, 36095}}),
       "All cars finished"},
      {"the last finish withdrawn", true,
       grid({{1, 36030}, {2, 36032}, {1, 36060}, {2, 36063}, {1, 36090}, {2, 36095}, {2, 0}}),
       "Chequered flag: car 1 wins \xFA 1 still to finish"},
      {"after F10 the next start's race", true, grid({{1, 36030}, {0, 36040}}),
       "3-lap race \xFA 3 laps to go"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stateAfter(laps(3), c.started, c.steps, 36100), c.expected) << c.what;
  }
  // With one lap left the 3-lap race shows the white flag, so the singular wording is checked on a
  // 1-lap race before its start.
  EXPECT_EQ(stateAfter(laps(1), false, {}, 36000), "1-lap race \xFA 1 lap to go");
}

TEST(RaceLineTest, EachStateOfATimedRace) {
  struct Case {
    const char* what;
    run::Session session;
    bool started;
    std::vector<Step> steps;
    float now;
    std::string expected;
  };
  const std::vector<Step> racing = {{1, 36000}, {2, 36002}, {1, 36050}, {2, 36055}};
  // In the 120 s races car 1 laps in 50 s and the time ends at 36120. After its crossing at 36050
  // the next is due at 36100, still in time; after 36100 it is due at 36150, too late, so the
  // white flag is out at 36101.
  const Case cases[] = {
      {"before F9", timed(120), false, {}, 36000, "2-minute race \xFA 2:00 to go"},
      {"seconds counted down as the elapsed time counts up", timed(1200), true, {}, 36467.5f,
       "20-minute race \xFA 12:13 to go"},
      {"the leader will cross again in time", timed(120), true, racing, 36060,
       "2-minute race \xFA 1:00 to go"},
      {"the leader's pace ends the race at its next crossing", timed(120), true,
       {{1, 36000}, {2, 36002}, {1, 36050}, {2, 36055}, {1, 36100}}, 36101,
       "White flag: last lap"},
      {"the time has passed", timed(120), true, racing, 36125, "White flag: last lap"},
      {"the leader crosses after the time", timed(120), true,
       {{1, 36000}, {2, 36002}, {1, 36050}, {2, 36055}, {1, 36100}, {1, 36130}}, 36131,
       "Chequered flag: car 1 wins \xFA 1 still to finish"},
      {"every car home", timed(120), true,
       {{1, 36000}, {2, 36002}, {1, 36050}, {2, 36055}, {1, 36100}, {1, 36130}, {2, 36135}},
       36136, "All cars finished"},
      {"an hour", timed(3600), true, {}, 36000.5f, "1-hour race \xFA 1:00:00 to go"},
      {"an hour and a half", timed(5400), true, {}, 36001, "90-minute race \xFA 1:29:59 to go"},
      {"seconds", timed(90), false, {}, 36000, "90-second race \xFA 1:30 to go"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stateAfter(c.session, c.started, c.steps, c.now), c.expected) << c.what;
  }
}

TEST(RaceLineTest, PracticeShowsTheBestLapOnlyWhenAskedTo) {
  const run::Session practice;
  // Car 1's lap takes 45 s and car 2's 41.25 s, so car 2 has the best lap. A quarter second is
  // exact in a float of this size, so the expected ".250" does not hang on rounding.
  const std::vector<Step> steps = {{1, 36000}, {2, 36001}, {1, 36045}, {2, 36042.25f}};
  EXPECT_EQ(stateAfter(practice, true, steps, 36050), "");
  EXPECT_EQ(stateAfter(practice, true, steps, 36050, true), "Best lap: car 2 \xFA 0:41.250");
  EXPECT_EQ(stateAfter(practice, true, {{1, 36000}}, 36050, true), "");  // no lap yet
  EXPECT_EQ(stateAfter(practice, false, {}, 36050, true), "");
}

// The bell rings as each flag comes out on the shown screen, once, and not for a flag that
// was already out when the screen came to show it.
TEST(RaceLineTest, TheBellRingsOnceAtTheWhiteAndOnceAtTheChequeredFlag) {
  console::ScriptedClock clock(kStart);
  console::ScriptedTerminal terminal(clock);
  console::Console console(terminal, clock);
  run::RunModel run;
  run.chooseSession(laps(2));
  RaceLine line(console, run, false);
  console.statusLine().showState(true);
  // This first update only records the state as shown; a bell can ring from the next one on.
  line.update();
  run.start(kStart);
  run.press(1, 36000);
  run.press(2, 36001);
  line.update();
  EXPECT_EQ(terminal.bells(), 0);
  run.press(1, 36030);  // one lap to go
  line.update();
  // The second update finds the white flag already recorded, so the count stays at one.
  line.update();
  EXPECT_EQ(terminal.bells(), 1);
  run.press(2, 36031);
  line.update();
  run.press(1, 36060);  // the flag
  line.update();
  EXPECT_EQ(terminal.bells(), 2);
  run.press(2, 36062);  // every car home
  line.update();
  EXPECT_EQ(terminal.bells(), 2);

  console.statusLine().showState(false);  // the main menu
  // Updating while the state is hidden clears the recorded flag, so the withdrawals below are not
  // compared with the chequered flag.
  line.update();
  run.withdraw(2);
  run.withdraw(1);
  line.update();
  console.statusLine().showState(true);  // the timing screen again, at the white flag
  line.update();
  EXPECT_EQ(terminal.bells(), 2);
  // Car 1 completes its second lap anew, so the chequered flag comes out again and rings the third
  // bell.
  run.press(1, 36070);
  line.update();
  EXPECT_EQ(terminal.bells(), 3);
}

}  // namespace
}  // namespace korvelin::shell
