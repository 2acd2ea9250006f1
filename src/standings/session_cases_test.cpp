// Cases where a result turns on one hundredth or on one rule of the classification, each with
// its expected figures worked out by hand from the presses. The runs start at 19:26:40, where a
// single's clock value is up to 4 ms off its hundredth, so that figures worked out in single
// precision would come out wrong here.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "run/run.hpp"
#include "standings/classification.hpp"
#include "standings/standings.hpp"

namespace korvelin::standings {
namespace {

// Replays hand-written sessions and checks the figures worked out from them. Each row of the table
// holds a session, its steps in hundredths after F9, a moment to read the clock, and the expected
// flag, winner, time to go and order of cars. A fresh run model takes the steps one by one through
// the same float clock values for every row, and the standings are computed from it once all are
// in. The flag and the time to go are then read separately at the row's moment. Durations are
// compared as text, so both the hundredths and their two decimals must match.
constexpr run::Hundredths kStart = 7'000'000;  // 70000.00 s, 19:26:40.00

// A press of car at a number of hundredths after F9, a withdrawal of its last press, or F10.
struct Step {
  int car;  // 0: F10.
  run::Hundredths after;
};
// Steps count forward from F9, so no press in the table can have this value.
constexpr run::Hundredths kWithdraw = -1;

// Adds and wraps in whole hundredths and narrows to float only once, at the end, so the single's
// rounding is the only error. For 11999 the clock is 7011999, or 70119.99 s, and the nearest float
// is 70119.9921875, about 2 ms off.
float clockAt(run::Hundredths after) {
  const run::Hundredths clock = (kStart + after) % run::kHundredthsPerDay;
  return static_cast<float>(static_cast<double>(clock) / 100.0);
}

// One car of the standings as it must stand; texts "" for none, gaps as "+s.hh" or "N laps".
struct Place {
  // A car's first crossing only starts its first lap, so laps is one less than its crossings up to
  // its finish. Crossings at 100, 6100 and 12000 make two laps of 60.00 and 59.00: best 59.00 on
  // lap 2, average 59.50, last 59.00.
  int car;
  int laps;
  bool finished;
  std::string best;
  int bestLap;
  std::string average;
  std::string last;
  std::string gap;
  std::string interval;
  bool running;  // Its running lap shows.
};

struct Case {
  const char* name;
  run::Session session;
  std::vector<Step> steps;
  run::Hundredths now;  // The moment the session's clock is read, after F9.
  Flag flag;
  int winner;  // 0: no chequered flag.
  // Set for timed races alone, and 0 rather than negative once the time has passed; practice and
  // lap races expect none.
  std::optional<run::Hundredths> timeToGo;
  std::vector<Place> order;
};

constexpr run::Session timed(int seconds) { return {run::SessionKind::kTimedRace, seconds, 0}; }
constexpr run::Session laps(int n) { return {run::SessionKind::kLapRace, 0, n}; }
constexpr run::Session kPractice{};

// A gap in laps hides the seconds. The plural is fixed, so a car one lap down reads "1 laps"; an
// empty text is no gap at all, as for the leader, and differs from "+0.00" for a tie.
std::string gapText(const std::optional<Gap>& gap) {
  if (!gap) return "";
  return gap->laps > 0 ? std::to_string(gap->laps) + " laps" : "+" + gap->seconds.text;
}

// A missing duration becomes an empty text, which cannot be mistaken for the "0.00" of a double
// press.
std::string secondsText(const std::optional<Seconds>& seconds) {
  return seconds ? seconds->text : "";
}

// Steps are pressed as listed. A row may give one car's crossings before another's earlier ones,
// but a single car's times never go back. In the white flag rows the last lap fits as the pace:
// 200.00 plus 100.00 is exactly 300 s and white, while the average of 99.75 would fall short; with
// a last lap of 99.99 the sum is 299.99 and green.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"a crossing exactly at the race's time takes the flag",
       timed(120),
       {{1, 100}, {2, 200}, {1, 6100}, {2, 6250}, {1, 12000}, {2, 12150}},
       12200,
       Flag::kChequered,
       1,
       0,
       {{1, 2, true, "59.00", 2, "59.50", "59.00", "", "", false},
        {2, 2, true, "59.00", 2, "59.75", "59.00", "+1.50", "+1.50", false}}},
      {"a crossing a hundredth before the race's time leaves the flag to the next lap",
       timed(120),
       {{1, 100}, {2, 200}, {1, 6100}, {2, 6250}, {1, 11999}, {2, 12150}},
       12200,
       Flag::kWhite,
       0,
       0,
       {{1, 2, false, "58.99", 2, "59.50", "58.99", "", "", true},
        {2, 2, false, "59.00", 2, "59.75", "59.00", "+1.51", "+1.51", true}}},
      {"two cars in the same hundredth at the flag: both finish there, the one ahead a lap "
       "before wins",
       timed(120),
       {{2, 100}, {1, 150}, {2, 6050}, {1, 6100}, {1, 12100}, {2, 12100}, {1, 18000}},
       12200,
       Flag::kChequered,
       2,
       0,
       {{2, 2, true, "59.50", 1, "60.00", "60.50", "", "", false},
        {1, 2, true, "59.50", 1, "59.75", "60.00", "+0.00", "+0.00", false}}},
      {"two equal best laps: the first counts, so a car that set the same time between them is "
       "second",
       kPractice,
       {{1, 100}, {1, 6100}, {2, 3000}, {2, 9000}, {1, 12200}, {2, 15500}, {1, 18200}},
       18300,
       Flag::kGreen,
       0,
       std::nullopt,
       {{1, 3, false, "60.00", 1, "60.33", "60.00", "", "", true},
        {2, 2, false, "60.00", 1, "62.50", "65.00", "+0.00", "+0.00", true}}},
      {"white flag: now plus the pace passes the time but the leader's next crossing does not",
       timed(300),
       {{1, 100}, {1, 9100}, {1, 18100}},
       21500,
       Flag::kGreen,
       0,
       8500,
       {{1, 2, false, "90.00", 1, "90.00", "90.00", "", "", true}}},
      {"white flag: the leader's last crossing plus its pace is the race's time exactly",
       timed(300),
       {{1, 50}, {1, 10000}, {1, 20000}},
       20100,
       Flag::kWhite,
       0,
       9900,
       {{1, 2, false, "99.50", 1, "99.75", "100.00", "", "", true}}},
      {"white flag: a hundredth short of the race's time, green",
       timed(300),
       {{1, 50}, {1, 10001}, {1, 20000}},
       20100,
       Flag::kGreen,
       0,
       9900,
       {{1, 2, false, "99.51", 1, "99.75", "99.99", "", "", true}}},
      {"an overdue leader past the time: white, nothing to go, and a car behind takes no flag",
       timed(120),
       {{1, 100}, {2, 200}, {1, 6100}, {2, 6300}, {1, 11100}, {2, 12500}},
       13000,
       Flag::kWhite,
       0,
       0,
       {{1, 2, false, "50.00", 2, "55.00", "50.00", "", "", true},
        {2, 2, false, "61.00", 1, "61.50", "62.00", "+14.00", "+14.00", true}}},
      {"the race's time reached to the hundredth with the leader on the road: white",
       timed(120),
       {{1, 100}, {1, 3100}},
       12000,
       Flag::kWhite,
       0,
       0,
       {{1, 1, false, "30.00", 1, "30.00", "30.00", "", "", true}}},
      {"F10 after the flag ends the session, the winner stays",
       laps(1),
       {{1, 100}, {2, 200}, {1, 6100}, {2, 6300}, {0, 7000}},
       8000,
       Flag::kEnded,
       1,
       std::nullopt,
       {{1, 1, true, "60.00", 1, "60.00", "60.00", "", "", false},
        {2, 1, true, "61.00", 1, "61.00", "61.00", "+2.00", "+2.00", false}}},
      {"practice of three: the interval is to the car ahead, the gap to the leader",
       kPractice,
       {{1, 100}, {1, 6100}, {2, 200}, {2, 6250}, {3, 300}, {3, 6425}},
       7000,
       Flag::kGreen,
       0,
       std::nullopt,
       {{1, 1, false, "60.00", 1, "60.00", "60.00", "", "", true},
        {2, 1, false, "60.50", 1, "60.50", "60.50", "+0.50", "+0.50", true},
        {3, 1, false, "61.25", 1, "61.25", "61.25", "+1.25", "+0.75", true}}},
      {"a car pressed after its finish: its figures stop at its finish",
       laps(2),
       {{1, 100}, {1, 6100}, {1, 12100}, {2, 200}, {2, 6300}, {2, 12500}, {1, 15100}, {1, 15200}},
       16000,
       Flag::kChequered,
       1,
       std::nullopt,
       {{1, 2, true, "60.00", 1, "60.00", "60.00", "", "", false},
        {2, 2, true, "61.00", 1, "61.50", "62.00", "+4.00", "+4.00", false}}},
      {"a double press in one hundredth: a 0.00 lap is the best, ahead, and nobody's gap is "
       "negative",
       kPractice,
       {{1, 100}, {1, 6100}, {1, 6100}, {2, 200}, {2, 5100}},
       7000,
       Flag::kGreen,
       0,
       std::nullopt,
       {{1, 2, false, "0.00", 2, "30.00", "0.00", "", "", true},
        {2, 1, false, "49.00", 1, "49.00", "49.00", "+49.00", "+49.00", true}}},
      {"a double press in a race: both laps count and the 0.00 lap is the best",
       laps(5),
       {{1, 100}, {2, 150}, {1, 6000}, {2, 6100}, {2, 6100}},
       7000,
       Flag::kGreen,
       0,
       std::nullopt,
       {{2, 2, false, "0.00", 2, "29.75", "0.00", "", "", true},
        {1, 1, false, "59.00", 1, "59.00", "59.00", "1 laps", "1 laps", true}}},
  };
  return table;
}

// Uses EXPECT because gtest's fatal assertions cannot be used in a function that returns a value;
// a refused step is reported and the replay goes on.
run::RunModel runOf(const Case& c) {
  run::RunModel model;
  model.chooseSession(c.session);
  model.start(clockAt(0));
  for (const Step& step : c.steps) {
    // Tested before the withdrawal, so a step of car 0 is F10 whatever its time.
    if (step.car == 0) {
      EXPECT_TRUE(model.finish(clockAt(step.after)));
    } else if (step.after == kWithdraw) {
      // Takes no time, so kWithdraw never reaches clockAt.
      EXPECT_TRUE(model.withdraw(step.car));
    } else {
      EXPECT_TRUE(model.press(step.car, clockAt(step.after)));
    }
  }
  return model;
}

TEST(SessionCases, TheFlagTheOrderAndEveryCarsFigures) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const run::RunModel model = runOf(c);
    const Standings standings = computeStandings(model);
    const Classification& classification = standings.classification;
    // The standings are computed without a clock; only the flag and the time to go depend on the
    // moment. In a 300 s race read at 21500, 30000 - 21500 leaves 8500.
    const SessionClock now = sessionClock(classification, clockAt(c.now));
    EXPECT_EQ(now.flag, c.flag);
    EXPECT_EQ(classification.winner, c.winner);
    // Checked apart from the flag shown: after F10 the flag reads kEnded, while the classification
    // is still chequered and keeps its winner.
    EXPECT_EQ(classification.chequered, c.winner != 0);
    EXPECT_EQ(now.timeToGo, c.timeToGo);
    // Fatal, since the loop below indexes the standings by the row's places and would read past
    // the end of a shorter list. A failure here also ends the test before the remaining rows.
    ASSERT_EQ(standings.cars.size(), c.order.size());
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      const Place& place = c.order[i];
      const CarStanding& car = standings.cars[i];
      SCOPED_TRACE("place " + std::to_string(i + 1));
      EXPECT_EQ(car.car, place.car);
      EXPECT_EQ(car.position, static_cast<int>(i) + 1);
      EXPECT_EQ(car.laps, place.laps);
      EXPECT_EQ(car.finished, place.finished);
      EXPECT_EQ(secondsText(car.best), place.best);
      EXPECT_EQ(car.bestLap, place.bestLap);
      EXPECT_EQ(secondsText(car.average), place.average);
      EXPECT_EQ(secondsText(car.last), place.last);
      // The gap is to the leader and the interval to the car ahead, so they part from third place
      // on: bests of 60.00, 60.50 and 61.25 give the third car +1.25 and +0.75.
      EXPECT_EQ(gapText(car.gap), place.gap);
      EXPECT_EQ(gapText(car.interval), place.interval);
      // Checks only that a running lap exists, not when it began; in the table a car has one until
      // it finishes.
      EXPECT_EQ(car.runningSince.has_value(), place.running);
    }
  }
}

}  // namespace
}  // namespace korvelin::standings
