// Race control's decisions in the classification: each kind of penalty moves a car as stated,
// and taking it back moves the car back.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decisions/decisions.hpp"
#include "run/run.hpp"
#include "standings/classification.hpp"
#include "standings/standings.hpp"

namespace korvelin::standings {
namespace {

using decisions::Kind;

// 10:00:00, far enough from midnight that no press here wraps round.
constexpr float kStart = 36000;

// A five-minute race of four cars, five laps each. The flag falls for car 1 at 5:00; car 2
// finishes at 5:05, car 3 at 5:10 and car 4 at 5:50, so the order on the line is 1 2 3 4.
run::RunModel fiveMinutes() {
  // The first press of each car, half a second after F9, starts its first lap, and the five after
  // it each end a lap. The first lap is therefore half a second shorter than the others.
  run::RunModel model;
  model.chooseSession({run::SessionKind::kTimedRace, 300, 0});
  model.start(kStart);
  const float lap[] = {60, 61, 62, 70};
  for (int car = 1; car <= 4; ++car) EXPECT_TRUE(model.press(car, kStart + 0.5f));
  // The laps are the outer loop so that presses are made in rising time: car 4 ends its fourth lap
  // at 280 s, before car 1 ends its fifth at 300 s. A lap of 80 s for car 4 would break that, with
  // 320 s pressed before 300 s.
  for (int n = 1; n <= 5; ++n) {
    for (int car = 1; car <= 4; ++car) {
      EXPECT_TRUE(model.press(car, kStart + lap[car - 1] * static_cast<float>(n)));
    }
  }
  return model;
}

// The amount is seconds for a time penalty and laps for a lap penalty, and is dropped for other
// kinds. The decision's number is left for decided to fill in.
decisions::Decision penalty(Kind kind, int car, int amount = 0, std::string reason = {}) {
  decisions::Decision d;
  d.kind = kind;
  d.car = car;
  if (kind == Kind::kTimePenalty) d.seconds = amount;
  if (kind == Kind::kLapPenalty) d.laps = amount;
  d.text = std::move(reason);
  return d;
}

// The number is the withdrawn decision's place in the list given to decided, counting from 1.
decisions::Decision withdrawal(int number) {
  decisions::Decision d;
  d.kind = Kind::kWithdrawal;
  d.withdraws = number;
  return d;
}

// Each decision is numbered just before it is added, since its number follows from those already
// there. The list is taken by value, so the caller's decisions are left unnumbered and can be used
// again.
decisions::Decisions decided(std::vector<decisions::Decision> list) {
  decisions::Decisions all;
  for (decisions::Decision& d : list) {
    d.number = all.nextNumber();
    std::string error;
    EXPECT_TRUE(all.add(d, &error)) << error;
  }
  return all;
}

// The times classified on start as 5:00, 5:05, 5:10 and 5:50. Laps come before time: in the row
// with 600 s, car 4 is on 15:50 with five laps and still ahead of car 1 on four.
TEST(Penalties, EachKindMovesTheCarAsStated) {
  struct Case {
    const char* name;
    std::vector<decisions::Decision> decisions;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"none", {}, {1, 2, 3, 4}},
      {"6 s put the winner 1 s behind car 2", {penalty(Kind::kTimePenalty, 1, 6)}, {2, 1, 3, 4}},
      // 5:00 + 10 s is car 3's 5:10: level, the order on the line decides.
      {"10 s make car 1 level with car 3", {penalty(Kind::kTimePenalty, 1, 10)}, {2, 1, 3, 4}},
      {"11 s put car 1 behind car 3", {penalty(Kind::kTimePenalty, 1, 11)}, {2, 3, 1, 4}},
      {"two time penalties add up",
       {penalty(Kind::kTimePenalty, 1, 4), penalty(Kind::kTimePenalty, 1, 3)}, {2, 1, 3, 4}},
      {"a lap off puts car 2 behind every car on five laps", {penalty(Kind::kLapPenalty, 2, 1)},
       {1, 3, 4, 2}},
      {"cars on four laps by penalty keep the order of their time",
       {penalty(Kind::kLapPenalty, 4, 1), penalty(Kind::kLapPenalty, 3, 1)}, {1, 2, 3, 4}},
      {"a lap off outweighs any time", {penalty(Kind::kLapPenalty, 1, 1),
                                        penalty(Kind::kTimePenalty, 4, 600)}, {2, 3, 4, 1}},
      {"the disqualified winner is last", {penalty(Kind::kDisqualification, 1)}, {2, 3, 4, 1}},
      {"a stop-and-go owed moves no one", {penalty(Kind::kStopGo, 2)}, {1, 2, 3, 4}},
      {"a withdrawn penalty moves the car back",
       {penalty(Kind::kTimePenalty, 1, 60), withdrawal(1)}, {1, 2, 3, 4}},
      {"a withdrawn disqualification too",
       {penalty(Kind::kDisqualification, 2), penalty(Kind::kLapPenalty, 3, 1), withdrawal(1)},
       {1, 2, 4, 3}},
  };
  const run::RunModel run = fiveMinutes();
  for (const Case& c : cases) {
    const Classification classification = classify(run, decided(c.decisions));
    std::vector<int> order;
    for (const CarResult& r : classification.order) order.push_back(r.car);
    EXPECT_EQ(order, c.order) << c.name;
    // The flag is the line's: car 1 took it, whatever was decided after.
    EXPECT_EQ(classification.winner, 1) << c.name;
    // The order on the line has to stay as it was even in the rows where the classified order
    // changes.
    EXPECT_EQ(classification.raceOrder, (std::vector<int>{1, 2, 3, 4})) << c.name;
  }
}

// The decisions get the numbers 1 to 5 in list order, so withdrawal(4) takes back car 3's 20 s.
// That leaves car 2 on 5:05, car 1 on 5:06, car 3 on 5:10 and car 4 on four laps, the order in
// which the cars are read below.
TEST(Penalties, TheStandingsShowThemAndMeasureGapsAfterThem) {
  const run::RunModel run = fiveMinutes();
  const decisions::Decisions all =
      decided({penalty(Kind::kTimePenalty, 1, 6, "Unsafe release"),
               penalty(Kind::kLapPenalty, 4, 1, "Short cut"), penalty(Kind::kStopGo, 3),
               penalty(Kind::kTimePenalty, 3, 20), withdrawal(4)});
  const Standings standings = computeStandings(run, all);
  ASSERT_EQ(standings.cars.size(), 4u);
  const CarStanding& second = standings.cars[1];
  EXPECT_EQ(second.car, 1);
  EXPECT_EQ(second.position, 2);
  EXPECT_EQ(second.racePosition, 1) << "first on the line";
  ASSERT_TRUE(second.gap);
  EXPECT_EQ(second.gap->laps, 0);
  EXPECT_EQ(second.gap->seconds.hundredths, 100) << "5:06 against car 2's 5:05";
  ASSERT_TRUE(second.timeAdded);
  EXPECT_EQ(second.timeAdded->hundredths, 600);
  EXPECT_EQ(second.penalties, (std::vector<PenaltyShown>{{1, "+6", "Unsafe release"}}));
  // With the 20 s still in force car 3 would be on 5:30 and third all the same, so the withdrawal
  // shows only in the list of penalties and the absence of added time.
  const CarStanding& third = standings.cars[2];
  EXPECT_EQ(third.car, 3);
  EXPECT_EQ(third.stopGosOwed, 1);
  EXPECT_EQ(third.penalties, (std::vector<PenaltyShown>{{3, "stop-go", ""}})) << "4 withdrawn";
  EXPECT_FALSE(third.timeAdded);
  const CarStanding& last = standings.cars[3];
  EXPECT_EQ(last.car, 4);
  EXPECT_EQ(last.lapsDeducted, 1);
  EXPECT_EQ(last.laps, 5) << "the laps it drove stay its laps";
  ASSERT_TRUE(last.gap);
  // The gap is taken from classified laps, four against the leader's five, though both cars drove
  // five.
  EXPECT_EQ(last.gap->laps, 1);

  const Standings out = computeStandings(run, decided({penalty(Kind::kDisqualification, 2)}));
  EXPECT_EQ(out.cars.back().car, 2);
  EXPECT_TRUE(out.cars.back().disqualified);
  EXPECT_FALSE(out.cars.back().gap) << "a disqualified car is behind no one";
}

// No penalty is given, so cars[0] is car 1 and cars[1] is car 2. Car 1 is in its first stint,
// whose planned driver is the first in its entry. Car 2's entry has no drivers, so its name is
// empty, and car 3 has no entry, so its team is.
TEST(Penalties, TheDriverIsRaceControlsOrElseThePlannedOne) {
  run::RunModel run = fiveMinutes();
  std::array<run::Entry, run::kCars> entries;
  entries[0] = {"Kart Fourteen Racing", "Pro", {"Ann", "Bob"}};
  entries[1] = {"Blue Seven", "", {}};
  run.chooseEvent("Six Hours", entries, {});
  const Standings planned = computeStandings(run);
  EXPECT_EQ(planned.cars[0].team, "Kart Fourteen Racing");
  EXPECT_EQ(planned.cars[0].carClass, "Pro");
  EXPECT_EQ(planned.cars[0].driver, "Ann");
  EXPECT_EQ(planned.cars[0].stint, 1);
  EXPECT_EQ(planned.cars[1].driver, "");
  EXPECT_EQ(planned.cars[2].team, "");
  decisions::Decision named;
  named.kind = Kind::kDriver;
  named.car = 1;
  named.stint = 1;
  named.text = "Bob";
  const Standings corrected = computeStandings(run, decided({named}));
  EXPECT_EQ(corrected.cars[0].driver, "Bob");
  // The withdrawal takes back number 1, the naming, and the planned driver returns.
  EXPECT_EQ(computeStandings(run, decided({named, withdrawal(1)})).cars[0].driver, "Ann");
}

}  // namespace
}  // namespace korvelin::standings
