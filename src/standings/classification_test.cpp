/*
 * Plays short scripted sessions through a run model and checks what is worked out from them: who
 * takes the flag, how the cars rank, which presses count and what the session clock shows. Most
 * checks are table rows holding a session, its steps and the expected values. runOf turns the
 * steps into presses and withdrawals on a fresh model, and the result of classify or sessionClock
 * is compared with the row. Steps are in seconds after F9 while the model takes clock readings, so
 * clockAt converts between them.
 */
#include "standings/classification.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run.hpp"

namespace korvelin::standings {
namespace {

// A press of car at a number of seconds after F9, or a withdrawal of its last press.
struct Step {
  int car;
  float after;
};
// Negative so that it cannot be taken for a press, whose time after F9 is 0 or more. runOf tests
// for exact equality, which holds because the step stores this same constant.
constexpr float kWithdraw = -1;

// A car of the expected order: its laps that count and whether it has finished.
struct Place {
  int car;
  int laps;
  bool finished;
};

struct Case {
  const char* name;
  run::Session session;
  float start;
  std::vector<Step> steps;
  int winner;  // 0: no chequered flag.
  // First place first. A car with a press but no lap needs a Place too, as car 3 does in the
  // practice row, since the sizes must match.
  std::vector<Place> order;
};

constexpr run::Session timed(int seconds) { return {run::SessionKind::kTimedRace, seconds, 0}; }
constexpr run::Session laps(int n) { return {run::SessionKind::kLapRace, 0, n}; }
// The default session is practice: the row that uses it in the first table expects no chequered
// flag and an order by best lap.
constexpr run::Session kPractice{};

// The clock starts again from 0 at midnight. With F9 at 86340, a press 61 s later reads 86401 -
// 86400 = 1. One subtraction is enough only while start plus after stays below two days.
float clockAt(float start, float after) {
  const float clock = start + after;
  return clock >= 86400 ? clock - 86400 : clock;
}

// Replays the steps in list order, which matters because a withdrawal takes back the car's last
// press so far. A refused step is reported as a failure but the replay goes on, so one bad step
// can also show up as wrong results later.
run::RunModel runOf(const run::Session& session, float start, const std::vector<Step>& steps) {
  run::RunModel model;
  model.chooseSession(session);
  model.start(start);
  for (const Step& step : steps) {
    if (step.after == kWithdraw) {
      EXPECT_TRUE(model.withdraw(step.car));
    } else {
      EXPECT_TRUE(model.press(step.car, clockAt(start, step.after)));
    }
  }
  return model;
}

// The flag depends on who leads at a crossing, not on the time alone. In the row where the leader
// stops after the time of a 120 s race, car 4 has two laps at 119 and car 1 gets its second at
// 121, so car 1 is behind and no flag falls. At 181 car 1 has three laps, leads and takes it.
TEST(ClassificationTest, TheFlagAndTheOrderInEveryKindOfSession) {
  // In the practice row car 2's best is 124 - 64.5 = 59.5 s. Cars 4 and 1 both have 60 s, from 1
  // to 61 and from 3 to 63, so car 4, which set it first, is ahead.
  const std::vector<Case> cases = {
      {"timed: the leader crosses just before the time and goes round once more",
       timed(180),
       1000,
       {{1, 1}, {2, 2}, {1, 61}, {2, 63}, {1, 121}, {2, 125}, {1, 179.9f}, {2, 186}, {1, 240}, {2, 248}},
       1,
       {{1, 4, true}, {2, 4, true}}},
      {"timed: the leader crosses just after the time and takes the flag",
       timed(180),
       1000,
       {{1, 1}, {2, 2}, {1, 61}, {2, 63}, {1, 121}, {2, 125}, {1, 180.1f}, {2, 186}, {2, 248}},
       1,
       {{1, 3, true}, {2, 3, true}}},
      {"timed: a car behind that crosses after the time is not the leader and goes on",
       timed(180),
       1000,
       {{1, 1}, {2, 2}, {1, 90}, {2, 100}, {1, 179}, {2, 185}, {1, 270}, {2, 280}},
       1,
       {{1, 3, true}, {2, 3, true}}},
      {"timed: a lapped car finishes at its first crossing after the leader, behind it",
       timed(120),
       1000,
       {{1, 1}, {3, 2}, {1, 61}, {3, 92}, {1, 121}, {3, 182}, {3, 272}},
       1,
       {{1, 2, true}, {3, 2, true}}},
      {"timed: a car that stops keeps its laps and never finishes",
       timed(120),
       1000,
       {{1, 1}, {2, 2}, {4, 3}, {4, 60}, {1, 61}, {2, 62}, {1, 121}, {2, 124}, {1, 181}},
       1,
       {{1, 2, true}, {2, 2, true}, {4, 1, false}}},
      {"timed: the leader stops after the time, the flag waits for the one who passes it",
       timed(120),
       1000,
       {{1, 1}, {2, 2}, {4, 3}, {4, 60}, {1, 61}, {2, 62}, {4, 119}, {1, 121}, {2, 124}, {1, 181}},
       1,
       {{1, 3, true}, {4, 2, false}, {2, 2, false}}},
      {"timed: the leader stops, the car that passes it takes the flag",
       timed(120),
       1000,
       {{1, 1}, {2, 2}, {1, 60}, {2, 62}, {1, 119}, {2, 122}, {2, 182}, {1, 200}},
       2,
       {{2, 3, true}, {1, 3, true}}},
      {"laps: the first to the race's laps wins, presses after a finish count for nothing",
       laps(3),
       1000,
       {{1, 1}, {2, 2}, {3, 3}, {1, 61}, {2, 60}, {3, 80}, {1, 121}, {2, 118}, {3, 160},
        {2, 176}, {1, 182}, {2, 240}, {1, 250}, {3, 240}, {3, 320}},
       2,
       {{2, 3, true}, {1, 3, true}, {3, 3, true}}},
      {"laps: a car still short of the laps after the flag finishes with fewer",
       laps(2),
       1000,
       {{1, 1}, {5, 2}, {1, 61}, {5, 100}, {1, 121}, {1, 181}, {5, 200}},
       1,
       {{1, 2, true}, {5, 2, true}}},
      {"laps: the leader's finishing press withdrawn, nobody has finished",
       laps(2),
       1000,
       {{1, 1}, {2, 2}, {1, 61}, {2, 62}, {1, 121}, {2, 123}, {1, kWithdraw}},
       2,
       {{2, 2, true}, {1, 1, false}}},
      {"laps: both finishing presses withdrawn, the race goes on",
       laps(2),
       1000,
       {{1, 1}, {2, 2}, {1, 61}, {2, 62}, {1, 121}, {2, 123}, {2, kWithdraw}, {1, kWithdraw}},
       0,
       {{1, 1, false}, {2, 1, false}}},
      {"timed: across midnight, the time and the crossings count from F9",
       timed(120),
       86340,
       {{1, 1}, {2, 2}, {1, 61}, {2, 65}, {1, 121}, {2, 128}, {1, 181}},
       1,
       {{1, 2, true}, {2, 2, true}}},
      {"practice: by best lap, the earlier of equal ones first, cars without a lap last",
       kPractice,
       1000,
       {{4, 1}, {2, 2}, {1, 3}, {3, 4}, {2, 64.5f}, {1, 63}, {2, 124}, {4, 61}, {1, 150}},
       0,
       {{2, 2, false}, {4, 1, false}, {1, 2, false}, {3, 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const run::RunModel model = runOf(c.session, c.start, c.steps);
    const Classification classification = classify(model);
    EXPECT_EQ(classification.chequered, c.winner != 0);
    EXPECT_EQ(classification.winner, c.winner);
    // Ends the test on a mismatch, since the loop below indexes both lists by the expected length.
    ASSERT_EQ(classification.order.size(), c.order.size());
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      SCOPED_TRACE("place " + std::to_string(i + 1));
      EXPECT_EQ(classification.order[i].car, c.order[i].car);
      EXPECT_EQ(classification.order[i].laps, c.order[i].laps);
      EXPECT_EQ(classification.order[i].finished, c.order[i].finished);
    }
  }
}

// Car 1's press at 1 starts its lap and the one at 61 ends both the lap and the race, so those at
// 121 and 181 must change neither its count of presses nor its last crossing. Car 2 finishes at 62
// and its press at 122 is left out in the same way.
TEST(ClassificationTest, AFinishedCarsLaterPressesAreLeftOut) {
  const run::RunModel model =
      runOf(laps(1), 1000, {{1, 1}, {2, 2}, {1, 61}, {2, 62}, {1, 121}, {1, 181}, {2, 122}});
  const Classification classification = classify(model);
  const CarResult* winner = classification.result(1);
  ASSERT_NE(winner, nullptr);
  EXPECT_EQ(winner->presses, 2);
  EXPECT_EQ(winner->laps, 1);
  // 61 s counted from F9, whereas finishClock is the clock's own reading, 1000 + 61.
  EXPECT_EQ(winner->lastCrossing, 6100);
  EXPECT_FLOAT_EQ(*winner->finishClock, 1061);
  EXPECT_EQ(classification.chequeredAt, 6100);
  const CarResult* second = classification.result(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->presses, 2);
  EXPECT_FLOAT_EQ(*second->finishClock, 1062);
  EXPECT_EQ(classification.result(3), nullptr);
}

// White in a timed race can come from the leader's pace. With 150 s to race, a last crossing at
// 121 plus a 60 s lap makes 181, so the flag is white at 125 with 2500 hundredths left. With 600 s
// to race, 61 + 60 = 121 falls short and the flag stays green.
TEST(ClassificationTest, TheSessionClockShowsWhatIsLeftAndTheFlag) {
  struct Moment {
    const char* name;
    run::Session session;
    std::vector<Step> steps;
    // Negative when F9 has not been pressed; the elapsed time is then not checked.
    float after;  // The clock, in seconds after F9.
    bool finish;  // F10 at that moment.
    Flag flag;
    std::optional<int> lapsToGo;
    std::optional<run::Hundredths> timeToGo;
  };
  const std::vector<Moment> moments = {
      {"waiting", kPractice, {}, -1, false, Flag::kNone, {}, {}},
      {"practice runs green", kPractice, {{1, 1}, {1, 61}}, 70, false, Flag::kGreen, {}, {}},
      {"laps: three to go", laps(3), {{1, 1}}, 30, false, Flag::kGreen, 3, {}},
      {"laps: the leader's last lap", laps(3), {{1, 1}, {1, 61}, {1, 121}}, 130, false,
       Flag::kWhite, 1, {}},
      {"laps: the flag", laps(3), {{1, 1}, {1, 61}, {1, 121}, {1, 181}}, 190, false,
       Flag::kChequered, 0, {}},
      {"timed: time left", timed(600), {{1, 1}, {1, 61}}, 100, false, Flag::kGreen, {}, 50000},
      {"timed: the leader's pace ends the race on this lap", timed(150), {{1, 1}, {1, 61}, {1, 121}},
       125, false, Flag::kWhite, {}, 2500},
      {"timed: the time has passed", timed(150), {{1, 1}, {1, 100}}, 151, false, Flag::kWhite,
       {}, 0},
      {"timed: F10 before the flag ends it", timed(600), {{1, 1}, {1, 61}}, 300, true,
       Flag::kEnded, {}, 30000},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    run::RunModel model;
    model.chooseSession(m.session);
    // Replaces the model with one that has been started and played; the waiting row keeps the
    // unstarted one, which has only its session.
    if (m.after >= 0) model = runOf(m.session, 1000, m.steps);
    if (m.finish) model.finish(1000 + m.after);
    const SessionClock clock = sessionClock(classify(model), 1000 + m.after);
    EXPECT_EQ(clock.flag, m.flag);
    EXPECT_EQ(clock.lapsToGo, m.lapsToGo);
    EXPECT_EQ(clock.timeToGo, m.timeToGo);
    if (m.after >= 0) {
      // The moments are whole seconds, so the product is exact and the cast drops nothing.
      EXPECT_EQ(clock.elapsed, static_cast<run::Hundredths>(m.after * 100));
    }
  }
}

}  // namespace
}  // namespace korvelin::standings
