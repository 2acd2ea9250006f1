/*
 * Checks the standings worked out from a run by pressing cars at chosen clock values on a fresh
 * model and comparing the figures, many of them as their printed text. One test is a table: runOf
 * replays each case's steps into a model, and the resulting cars are compared place by place with
 * the expected rows. The other tests drive a model directly, for figures the table has no column
 * for and for very long or empty runs. A car's first press only opens its first lap, so n laps
 * take n + 1 presses.
 */
#include "standings/standings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run.hpp"

namespace korvelin::standings {
namespace {

// One step of a run: a press of car at clock, a withdrawal of car's last press (clock < 0), or
// the finish at clock (car 0).
struct Step {
  int car;
  float clock;
};
// Matched with ==, so a step withdraws a press only when its clock is exactly this value.
constexpr float kWithdraw = -1;

// What one car of the standings must show; gap and interval as "laps" or "+seconds", "" for
// none.
struct Expected {
  int car;
  int laps;
  // Times are compared as text with two decimals; a car without a completed lap has "" here and 0
  // as its best lap.
  std::string last;
  std::string best;
  int bestLap;
  std::string gap;
  std::string interval;
};

struct Case {
  const char* name;
  float start;
  std::vector<Step> steps;
  std::vector<Expected> order;
};

// The word stays "laps" for one lap too, so the tables say "1 laps".
std::string gapText(const std::optional<Gap>& gap) {
  if (!gap) return "";
  return gap->laps > 0 ? std::to_string(gap->laps) + " laps" : "+" + gap->seconds.text;
}

// The cases are of a race, ranked by laps and crossings: an hour long, so that no flag falls.
constexpr run::Session kHourRace{run::SessionKind::kTimedRace, 3600, 0};

// Replays a case in the order a run needs: session and names first, then the start, then the
// steps. A refused press or withdrawal is reported without stopping the replay, as a fatal
// assertion cannot be used in a function that returns a value.
run::RunModel runOf(const Case& c) {
  run::RunModel model;
  model.chooseSession(kHourRace);
  model.changeIdentifier(1, "Kart 14");
  model.changeIdentifier(2, "Blue 7");
  model.start(c.start);
  for (const Step& step : c.steps) {
    if (step.car == 0) {
      model.finish(step.clock);
    } else if (step.clock == kWithdraw) {
      EXPECT_TRUE(model.withdraw(step.car));
    } else {
      EXPECT_TRUE(model.press(step.car, step.clock));
    }
  }
  return model;
}

TEST(StandingsTest, RaceOrderGapsAndLapsInEveryKindOfRun) {
  const std::vector<Case> cases = {
      {"equal laps: the earlier crossing leads",
       1000,
       {{1, 1001}, {3, 1002}, {3, 1062.5f}, {1, 1063}, {3, 1124}, {1, 1124.25f}},
       {{3, 2, "61.50", "60.50", 1, "", ""}, {1, 2, "61.25", "61.25", 2, "+0.25", "+0.25"}}},
      {"a lapped car: whole laps to the leader, seconds to the car it is level with",
       1000,
       {{1, 1001}, {2, 1002}, {4, 1003}, {1, 1061}, {4, 1064}, {2, 1070}, {1, 1121}, {4, 1126}},
       {{1, 2, "60.00", "60.00", 1, "", ""},
        {4, 2, "62.00", "61.00", 1, "+5.00", "+5.00"},
        {2, 1, "68.00", "68.00", 1, "1 laps", "1 laps"}}},
      {"a car with one press comes after every car with a lap, in car order",
       1000,
       {{5, 1001}, {2, 1002}, {7, 1003}, {7, 1050}},
       {{7, 1, "47.00", "47.00", 1, "", ""},
        {2, 0, "", "", 0, "1 laps", "1 laps"},
        {5, 0, "", "", 0, "1 laps", ""}}},
      {"a withdrawn press takes its lap and its place back",
       1000,
       {{1, 1001}, {2, 1002}, {2, 1050}, {1, 1055}, {2, kWithdraw}},
       {{1, 1, "54.00", "54.00", 1, "", ""}, {2, 0, "", "", 0, "1 laps", "1 laps"}}},
      {"across midnight the crossing before it leads the one after",
       86380,
       {{1, 86385}, {2, 86386}, {1, 86399}, {2, 2}},
       {{1, 1, "14.00", "14.00", 1, "", ""}, {2, 1, "16.00", "16.00", 1, "+3.00", "+3.00"}}},
      {"the finish ends the running laps and keeps the order",
       1000,
       {{1, 1001}, {1, 1031}, {0, 1040}},
       {{1, 1, "30.00", "30.00", 1, "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const run::RunModel model = runOf(c);
    const Standings standings = computeStandings(model);
    // Fatal, because the loop below indexes both lists by the same place.
    ASSERT_EQ(standings.cars.size(), c.order.size());
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      const CarStanding& car = standings.cars[i];
      const Expected& expected = c.order[i];
      SCOPED_TRACE("place " + std::to_string(i + 1));
      EXPECT_EQ(car.position, static_cast<int>(i) + 1);
      EXPECT_EQ(car.car, expected.car);
      EXPECT_EQ(car.laps, expected.laps);
      EXPECT_EQ(car.last ? car.last->text : "", expected.last);
      EXPECT_EQ(car.best ? car.best->text : "", expected.best);
      EXPECT_EQ(car.bestLap, expected.bestLap);
      EXPECT_EQ(gapText(car.gap), expected.gap);
      EXPECT_EQ(gapText(car.interval), expected.interval);
      EXPECT_EQ(car.lapTimes.size(), static_cast<std::size_t>(car.laps));
      EXPECT_EQ(car.lapPositions.size(), static_cast<std::size_t>(car.laps));
      // Holds because each car in these cases keeps at least one press and so has a lap running
      // until the finish.
      EXPECT_EQ(car.runningSince.has_value(), !model.finished());
    }
  }
}

TEST(StandingsTest, FiguresOfACar) {
  run::RunModel model;
  // The h ends the hex escape, since it is no hex digit.
  model.changeIdentifier(1, "K\x81hn");  // code page 437's u with diaeresis
  model.changeTrackLength(0.75f);
  model.start(36000);
  // Ten seconds after the start, so the total of 133.50 exceeds the two laps' sum of 123.50 by
  // that much.
  model.press(1, 36010);
  model.press(1, 36072.34f);
  model.press(1, 36133.5f);
  const Standings standings = computeStandings(model);
  ASSERT_EQ(standings.state, RunState::kRunning);
  const CarStanding& car = standings.cars.at(0);
  EXPECT_EQ(car.identifier, "K\xC3\xBChn");
  // F9 to the press that ended the last lap, not the laps' sum.
  EXPECT_EQ(car.total->text, "133.50");
  // The laps are the exact differences of the clock's hundredths, where single precision
  // makes the first 62.339844.
  ASSERT_EQ(car.lapTimes.size(), 2u);
  EXPECT_EQ(car.lapTimes[0].text, "62.34");
  EXPECT_EQ(car.lapTimes[1].text, "61.16");
  EXPECT_EQ(car.best->text, "61.16");
  EXPECT_EQ(car.bestLap, 2);
  // (62.34 + 61.16) / 2, which is a hundredth exactly.
  EXPECT_EQ(car.average->text, "61.75");
  // 2700 / 61.16, about 44.15.
  EXPECT_NEAR(*car.bestSpeed, 0.75 / 61.16 * 3600, 1e-3);
  EXPECT_EQ(*car.runningSince, 36133.5f);
  EXPECT_EQ(elapsedSinceStart(standings, 36200), 20000);
}

TEST(StandingsTest, LapChartPositionsFollowTheCrossingsOfEachLap) {
  run::RunModel model;
  model.start(0.5f);
  // The opening presses, at 2, 3 and 4, complete no lap and so give no chart position.
  for (int car = 1; car <= 3; ++car) model.press(car, 1.0f + static_cast<float>(car));
  // Lap 1: 3, 1, 2 across; lap 2: 1, 2, 3.
  model.press(3, 50);
  model.press(1, 51);
  model.press(2, 52);
  model.press(1, 100);
  model.press(2, 101);
  model.press(3, 102);
  const Standings standings = computeStandings(model);
  // Indexed by car number, with slot 0 unused, since the cars come in standings order.
  std::vector<std::vector<int>> positions(4);
  for (const CarStanding& car : standings.cars) positions[car.car] = car.lapPositions;
  EXPECT_EQ(positions[1], (std::vector<int>{2, 1}));
  EXPECT_EQ(positions[2], (std::vector<int>{3, 2}));
  EXPECT_EQ(positions[3], (std::vector<int>{1, 3}));
}

TEST(StandingsTest, MoreThanTwoHundredLaps) {
  run::RunModel model;
  // Long enough that the flag does not fall within the 250 laps, which end at 7600.5.
  model.chooseSession({run::SessionKind::kTimedRace, 86399, 0});
  model.start(100);
  float clock = 101;
  model.press(1, clock);
  model.press(2, clock + 0.5f);
  for (int lap = 1; lap <= 250; ++lap) {
    clock += lap == 217 ? 29.5f : 30.0f;
    model.press(1, clock);
    // Car 2 misses the last press and stays on 249 laps, which makes its gap one whole lap
    // although it runs half a second behind.
    if (lap < 250) model.press(2, clock + 0.5f);
  }
  const Standings standings = computeStandings(model);
  ASSERT_EQ(standings.cars.size(), 2u);
  const CarStanding& leader = standings.cars[0];
  EXPECT_EQ(leader.car, 1);
  EXPECT_EQ(leader.laps, 250);
  EXPECT_EQ(leader.bestLap, 217);
  EXPECT_EQ(leader.best->text, "29.50");
  EXPECT_EQ(leader.lapPositions.size(), 250u);
  EXPECT_EQ(standings.cars[1].gap->laps, 1);
}

TEST(StandingsTest, NoRunAndUnpressedCars) {
  run::RunModel model;
  EXPECT_EQ(computeStandings(model).state, RunState::kWaiting);
  EXPECT_TRUE(computeStandings(model).cars.empty());
  // Starting changes the state alone: a car enters the standings only with a press.
  model.start(10);
  const Standings standings = computeStandings(model);
  EXPECT_EQ(standings.state, RunState::kRunning);
  EXPECT_TRUE(standings.cars.empty());
}

}  // namespace
}  // namespace korvelin::standings
