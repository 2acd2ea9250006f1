// A team race's rules against its stints: the stops that serve a stop-and-go, and the
// breaches listed for race control, hand-worked for one car over a 50-minute race.
#include "standings/race_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "decisions/decisions.hpp"
#include "run/run.hpp"
#include "standings/standings.hpp"

namespace korvelin::standings {
namespace {

constexpr float kStart = 36000;  // 10:00:00

// A 50-minute race: the pit lane shut for the first and the last 5 minutes, stops of a minute
// at least, two of them, stints of 20 minutes at most, 15 minutes each at the wheel.
run::RaceRules rules() {
  run::RaceRules r;
  r.minimumPitSeconds = 60;
  r.mandatoryStops = 2;
  r.maximumStintSeconds = 1200;
  r.minimumDriveSeconds = 900;
  r.pitsClosedFirstSeconds = 300;
  r.pitsClosedLastSeconds = 300;
  return r;
}

// A stop: seconds after F9 of the car's entry to the pit lane and of its exit (-1 for none).
using Stops = std::vector<std::pair<double, double>>;

// Car 1 of team "Vitesse" (Ana, then Ben) crossing the line every 100 seconds from 10 s,
// up to lastPress seconds, making stops; car 2, of no stop, alongside. With lastPress past
// the race's 3000 seconds car 1 takes the flag at 3010.
run::RunModel raceOf(const Stops& stops, double lastPress = 3010) {
  run::RunModel model;
  std::array<run::Entry, run::kCars> entries;
  entries[0] = {"Vitesse", "", {"Ana", "Ben"}};
  entries[1] = {"Zéphyr", "", {"Cleo"}};
  model.chooseEvent("Six-hour", entries, rules());
  model.chooseSession({run::SessionKind::kTimedRace, 3000, 0});
  model.start(kStart);
  // Every mark and press in the order it happens: 'i' an entry, 'o' an exit, '1' and '2' a
  // crossing of the line by car 1 or 2.
  std::vector<std::pair<double, char>> events;
  for (const auto& [entry, exit] : stops) {
    events.emplace_back(entry, 'i');
    if (exit >= 0) events.emplace_back(exit, 'o');
  }
  for (double at = 10; at <= lastPress; at += 100) {
    events.emplace_back(at, '1');
    events.emplace_back(at + 1, '2');
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [at, what] : events) {
    const float clock = kStart + static_cast<float>(at);
    const bool done = what == 'i'   ? model.enterPit(1, clock)
                      : what == 'o' ? model.leavePit(1, clock)
                                    : model.press(what - '0', clock);
    EXPECT_TRUE(done) << what << " at " << at;
  }
  return model;
}

// The time of day at seconds after F9.
std::string timeAfterStart(int seconds) {
  const int at = static_cast<int>(kStart) + seconds;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", at / 3600, at / 60 % 60, at % 60);
  return text;
}

decisions::Decision stopGo(int seconds, int car = 1) {
  decisions::Decision d;
  d.kind = decisions::Kind::kStopGo;
  d.car = car;
  d.timeOfDay = timeAfterStart(seconds);
  return d;
}

decisions::Decision withdrawal(int number) {
  decisions::Decision d;
  d.kind = decisions::Kind::kWithdrawal;
  d.withdraws = number;
  d.timeOfDay = timeAfterStart(0);
  return d;
}

decisions::Decision driverNamed(int stint, std::string name) {
  decisions::Decision d;
  d.kind = decisions::Kind::kDriver;
  d.car = 1;
  d.stint = stint;
  d.text = std::move(name);
  d.timeOfDay = timeAfterStart(0);
  return d;
}

decisions::Decisions decided(std::vector<decisions::Decision> list) {
  decisions::Decisions all;
  for (decisions::Decision& d : list) {
    d.number = all.nextNumber();
    std::string error;
    EXPECT_TRUE(all.add(d, &error)) << error;
  }
  return all;
}

const CarStanding& carOf(const Standings& standings, int car) {
  for (const CarStanding& c : standings.cars) {
    if (c.car == car) return c;
  }
  ADD_FAILURE() << "no car " << car;
  return standings.cars.front();
}

TEST(StopGo, IsServedByTheNextStopThatMeetsTheRulesAfterItWasGiven) {
  const struct {
    const char* what;
    Stops stops;
    std::vector<decisions::Decision> decisions;
    int owed;
  } cases[] = {
      {"no stop since", {{1000, 1070}}, {stopGo(1500)}, 1},
      {"a stop of 70 s after it", {{1000, 1070}, {2000, 2070}}, {stopGo(1500)}, 0},
      {"entered in the second it was given", {{1500, 1560}}, {stopGo(1500)}, 0},
      {"a stop a hundredth short of the minute", {{2000, 2059.99}}, {stopGo(1500)}, 1},
      {"a stop exactly a minute", {{2000, 2060}}, {stopGo(1500)}, 0},
      {"entered while the pit lane is shut after the start", {{200, 270}}, {stopGo(100)}, 1},
      {"entered at the minute it opens", {{300, 370}}, {stopGo(100)}, 0},
      {"entered while it is shut before the end", {{2700, 2770}}, {stopGo(1500)}, 1},
      {"a short stop, then a good one", {{1600, 1630}, {2000, 2070}}, {stopGo(1500)}, 0},
      {"two given, one stop", {{2000, 2070}}, {stopGo(1500), stopGo(1600)}, 1},
      {"two given, two stops", {{1000, 1070}, {2000, 2070}}, {stopGo(900), stopGo(950)}, 0},
      {"still in the pit lane", {{2000, -1}}, {stopGo(1500)}, 1},
      {"taken back", {}, {stopGo(1500), withdrawal(1)}, 0},
      {"another car's stop-and-go", {{2000, 2070}}, {stopGo(1500, 2)}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const run::RunModel model = raceOf(c.stops, 2510);
    const decisions::Decisions decisions = decided(c.decisions);
    const Classification classification = classify(model, decisions);
    ASSERT_NE(classification.result(1), nullptr);
    EXPECT_EQ(classification.result(1)->stopGosOwed, c.owed);
    EXPECT_EQ(carOf(computeStandings(model, decisions), 1).stopGosOwed, c.owed);
  }
}

TEST(StopGo, OwedAtTheFlagStaysOwedAndMovesNoOne) {
  const run::RunModel model = raceOf({{1000, 1070}, {2000, 2070}});
  const decisions::Decisions decisions = decided({stopGo(2100)});
  const Standings standings = computeStandings(model, decisions);
  EXPECT_TRUE(carOf(standings, 1).finished);
  EXPECT_EQ(carOf(standings, 1).stopGosOwed, 1);
  EXPECT_EQ(carOf(standings, 1).position, 1);
  EXPECT_EQ(carOf(standings, 2).position, 2);
}

TEST(StopGo, TheDecisionsTimeIsCountedFromF9AcrossMidnight) {
  decisions::Decisions decisions;
  // F9 at 10:00:00.
  const struct {
    const char* time;
    run::Hundredths since;
  } cases[] = {
      {"10:00:10", 1000},    {"21:00:00", 3960000},
      {"09:00:00", 8280000},  // across midnight, 23 hours on
      {"10:30:00", 8820000},  // more than half a day before the one before: a day later
      {"10:29:00", 8814000},  // a minute before it: a clock set back
  };
  for (const auto& c : cases) {
    decisions::Decision d = stopGo(0);
    d.number = decisions.nextNumber();
    d.timeOfDay = c.time;
    std::string error;
    ASSERT_TRUE(decisions.add(d, &error)) << error;
  }
  const std::vector<run::Hundredths> times = decisionTimes(decisions, kStart);
  ASSERT_EQ(times.size(), std::size(cases));
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], cases[i].since) << i;
}

// A breach as worked out by hand, in seconds since F9; -1 for none.
struct ExpectedBreach {
  BreachKind kind;
  const char* driver;
  int stint;
  double from;
  double to;
  double time;
  double by;
  int stops;
};

std::optional<run::Hundredths> hundredthsOf(double seconds) {
  if (seconds < 0) return std::nullopt;
  return static_cast<run::Hundredths>(seconds * 100 + 0.5);
}

std::optional<run::Hundredths> hundredthsOf(const std::optional<Seconds>& seconds) {
  if (!seconds) return std::nullopt;
  return seconds->hundredths;
}

TEST(Breaches, EachRuleBrokenIsListedWithItsCarDriverStintAndTimes) {
  using K = BreachKind;
  const struct {
    const char* what;
    Stops stops;
    std::vector<decisions::Decision> decisions;
    double lastPress;
    std::vector<ExpectedBreach> breaches;
  } cases[] = {
      // Stints of 1000, 930 and 940 s: Ana 1940 s, Ben 930 s.
      {"within every rule", {{1000, 1070}, {2000, 2070}}, {}, 3010, {}},
      {"a stop 10 s short",
       {{1000, 1070}, {2000, 2050}},
       {},
       3010,
       {{K::kShortStop, "Ben", 2, 2000, 2050, 50, 10, 0}}},
      // Ana's 1300 s is 100 over; Ben drives 630 s of his 900.
      {"a stint too long, a driver short",
       {{1300, 1370}, {2000, 2070}},
       {},
       3010,
       {{K::kLongStint, "Ana", 1, 0, 1300, 1300, 100, 0},
        {K::kShortDrive, "Ben", 0, 3010, -1, 630, 270, 0}}},
      // Ben's stint from 270 to 2000 is 1730 s, 530 over.
      {"a stop while the pit lane is shut after the start",
       {{200, 270}, {2000, 2070}},
       {},
       3010,
       {{K::kPitsClosed, "Ana", 1, 200, 270, -1, -1, 0},
        {K::kLongStint, "Ben", 2, 270, 2000, 1730, 530, 0}}},
      // Ben from 1070 to 2750 is 1680 s; Ana's last 190 s make her 1190.
      {"a stop while it is shut before the end",
       {{1000, 1070}, {2750, 2820}},
       {},
       3010,
       {{K::kLongStint, "Ben", 2, 1070, 2750, 1680, 480, 0},
        {K::kPitsClosed, "Ben", 2, 2750, 2820, -1, -1, 0}}},
      {"one stop of two",
       {{1500, 1570}},
       {},
       3010,
       {{K::kLongStint, "Ana", 1, 0, 1500, 1500, 300, 0},
        {K::kLongStint, "Ben", 2, 1570, 3010, 1440, 240, 0},
        {K::kTooFewStops, "", 0, 3010, -1, -1, -1, 1}}},
      {"the stop that served a stop-and-go is none of the two",
       {{1000, 1070}, {2000, 2070}},
       {stopGo(1500)},
       3010,
       {{K::kTooFewStops, "", 0, 3010, -1, -1, -1, 1}}},
      // Race control named Cleo for the second stint: Ben never drove.
      {"a driver named by race control",
       {{1000, 1070}, {2000, 2070}},
       {driverNamed(2, "Cleo")},
       3010,
       {{K::kShortDrive, "Ben", 0, 3010, -1, 0, 900, 0}}},
      // Before the flag neither the drivers' times nor the stops are checked, and the stint
      // going on has no time yet.
      {"the race still on", {{1000, 1070}}, {}, 2510, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const run::RunModel model = raceOf(c.stops, c.lastPress);
    const Standings standings = computeStandings(model, decided(c.decisions));
    std::vector<Breach> mine;
    std::vector<Breach> others;
    for (const Breach& b : standings.breaches) (b.car == 1 ? mine : others).push_back(b);
    // Car 2 never stops: once it has the flag, its one stint of 3011 s is 1811 too long and
    // it made none of its two stops; they come after car 1's.
    if (c.lastPress > 3000) {
      ASSERT_EQ(others.size(), 2u);
      EXPECT_EQ(others[0].kind, K::kLongStint);
      EXPECT_EQ(others[0].driver, "Cleo");
      EXPECT_EQ(hundredthsOf(others[0].by), hundredthsOf(1811));
      EXPECT_EQ(others[1].kind, K::kTooFewStops);
      EXPECT_EQ(others[1].team, "Zéphyr");
      EXPECT_EQ(others[1].stops, 0);
      EXPECT_EQ(standings.breaches.back(), others.back());
    } else {
      EXPECT_TRUE(others.empty());
    }
    ASSERT_EQ(mine.size(), c.breaches.size());
    for (std::size_t i = 0; i < c.breaches.size(); ++i) {
      SCOPED_TRACE(i);
      const Breach& got = mine[i];
      const ExpectedBreach& want = c.breaches[i];
      EXPECT_EQ(got.kind, want.kind);
      EXPECT_EQ(got.car, 1);
      EXPECT_EQ(got.team, "Vitesse");
      EXPECT_EQ(got.driver, want.driver);
      EXPECT_EQ(got.stint, want.stint);
      EXPECT_EQ(got.from.hundredths, hundredthsOf(want.from));
      EXPECT_EQ(hundredthsOf(got.to), hundredthsOf(want.to));
      EXPECT_EQ(hundredthsOf(got.time), hundredthsOf(want.time));
      EXPECT_EQ(hundredthsOf(got.by), hundredthsOf(want.by));
      EXPECT_EQ(got.stops, want.stops);
      EXPECT_EQ(got.required, want.kind == K::kTooFewStops ? 2 : 0);
    }
  }
}

TEST(Breaches, EachStintIsDrivenByTheNamedDriverOrThePlannedOne) {
  const run::RunModel model = raceOf({{1000, 1070}, {2000, 2070}});
  const Standings standings = computeStandings(model, decided({driverNamed(3, "Cleo")}));
  const CarStanding& car = carOf(standings, 1);
  ASSERT_EQ(car.stints.stints.size(), 3u);
  EXPECT_EQ(car.stints.stints[0].driver, "Ana");
  EXPECT_EQ(car.stints.stints[1].driver, "Ben");
  EXPECT_EQ(car.stints.stints[2].driver, "Cleo");
  EXPECT_EQ(stintDriver(model.setUp().entry(1), decided({}), 1, 3), "Ana");
}

TEST(Breaches, NoneOutsideATeamRace) {
  run::RunModel model;
  model.chooseSession({run::SessionKind::kTimedRace, 300, 0});
  model.start(kStart);
  EXPECT_TRUE(model.press(1, kStart + 10));
  EXPECT_TRUE(model.enterPit(1, kStart + 20));
  EXPECT_TRUE(model.leavePit(1, kStart + 25));
  EXPECT_TRUE(model.press(1, kStart + 310));
  const Standings standings = computeStandings(model);
  EXPECT_FALSE(standings.teamRace);
  EXPECT_TRUE(standings.breaches.empty());
}

}  // namespace
}  // namespace korvelin::standings
