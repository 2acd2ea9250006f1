// Classes in one run: each car's place in its class beside its place overall, and each class's
// winner, on the classification after race control's decisions.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "decisions/decisions.hpp"
#include "run/run.hpp"
#include "standings/standings.hpp"

namespace korvelin::standings {
namespace {

using decisions::Kind;

constexpr float kStart = 36000;

// A five-minute race of cars with laps of laps[car - 1] seconds, five laps each; car n's class
// is classes[n - 1] (empty: no entry). With laps of 60, 61, 62, … s the flag falls for car 1 at
// 5:00 and the order on the line is the car order.
run::RunModel race(const std::vector<std::string>& classes, const std::vector<float>& laps) {
  run::RunModel model;
  std::array<run::Entry, run::kCars> entries{};
  for (std::size_t i = 0; i < classes.size(); ++i) {
    if (classes[i].empty()) continue;
    entries[i].team = "Team " + std::to_string(i + 1);
    entries[i].carClass = classes[i];
  }
  model.chooseEvent("Classes", entries, {});
  model.chooseSession({run::SessionKind::kTimedRace, 300, 0});
  for (std::size_t i = 0; i < laps.size(); ++i) {
    model.changeIdentifier(static_cast<int>(i) + 1, "Car " + std::to_string(i + 1));
  }
  model.start(kStart);
  for (std::size_t i = 0; i < laps.size(); ++i) {
    EXPECT_TRUE(model.press(static_cast<int>(i) + 1, kStart + 0.5f));
  }
  for (int n = 1; n <= 5; ++n) {
    for (std::size_t i = 0; i < laps.size(); ++i) {
      EXPECT_TRUE(model.press(static_cast<int>(i) + 1, kStart + laps[i] * static_cast<float>(n)));
    }
  }
  return model;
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

decisions::Decision penalty(Kind kind, int car, int amount = 0) {
  decisions::Decision d;
  d.kind = kind;
  d.car = car;
  if (kind == Kind::kTimePenalty) d.seconds = amount;
  if (kind == Kind::kLapPenalty) d.laps = amount;
  return d;
}

// The standings as (car, position, class position) in order, and the classes as (name, cars,
// winner).
using Places = std::vector<std::array<int, 3>>;
using Classes = std::vector<std::pair<std::string, std::array<int, 2>>>;

Places placesOf(const Standings& standings) {
  Places out;
  for (const CarStanding& car : standings.cars)
    out.push_back({car.car, car.position, car.classPosition});
  return out;
}

Classes classesOf(const Standings& standings) {
  Classes out;
  for (const ClassStanding& c : standings.classes) out.push_back({c.name, {c.cars, c.winner}});
  return out;
}

TEST(Classes, PlacesInClassBesideThePlaceOverall) {
  struct Case {
    const char* name;
    std::vector<std::string> classes;
    std::vector<decisions::Decision> decisions;
    Places places;
    Classes expectedClasses;
  };
  const std::vector<float> sixCars = {60, 61, 62, 63, 64, 65};
  const Case cases[] = {
      {"two classes interleaved",
       {"Pro", "Am", "Pro", "Am", "Am", "Pro"},
       {},
       {{1, 1, 1}, {2, 2, 1}, {3, 3, 2}, {4, 4, 2}, {5, 5, 3}, {6, 6, 3}},
       {{"Pro", {3, 1}}, {"Am", {3, 2}}}},
      {"a class of one car wins it alone",
       {"Pro", "Pro", "Pro", "Pro", "Pro", "Rookie"},
       {},
       {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 1}},
       {{"Pro", {5, 1}}, {"Rookie", {1, 6}}}},
      // 5:00 + 11 s puts car 1 behind car 2 (5:05) and car 3 (5:10).
      {"a time penalty moves a class's winner behind its second",
       {"Am", "Am", "Pro", "Pro", "Am", "Pro"},
       {penalty(Kind::kTimePenalty, 1, 11)},
       {{2, 1, 1}, {3, 2, 1}, {1, 3, 2}, {4, 4, 2}, {5, 5, 3}, {6, 6, 3}},
       {{"Am", {3, 2}}, {"Pro", {3, 3}}}},
      {"a disqualified class leader is last and never wins",
       {"Pro", "Am", "Pro", "Am", "Am", "Pro"},
       {penalty(Kind::kDisqualification, 2)},
       {{1, 1, 1}, {3, 2, 2}, {4, 3, 1}, {5, 4, 2}, {6, 5, 3}, {2, 6, 3}},
       {{"Pro", {3, 1}}, {"Am", {3, 4}}}},
      {"a lap off puts a car last in its class",
       {"Pro", "Am", "Pro", "Am", "Am", "Pro"},
       {penalty(Kind::kLapPenalty, 3, 1)},
       {{1, 1, 1}, {2, 2, 1}, {4, 3, 2}, {5, 4, 3}, {6, 5, 2}, {3, 6, 3}},
       {{"Pro", {3, 1}}, {"Am", {3, 2}}}},
      {"a car without a class has no place in one",
       {"Pro", "", "Am", "Pro", "Am", "Am"},
       {},
       {{1, 1, 1}, {2, 2, 0}, {3, 3, 1}, {4, 4, 2}, {5, 5, 2}, {6, 6, 3}},
       {{"Pro", {2, 1}}, {"Am", {3, 3}}}},
      {"one class on track is the run itself",
       {"Pro", "Pro", "Pro", "Pro", "Pro", "Pro"},
       {},
       {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}, {6, 6, 0}},
       {}},
      {"no entries, no classes",
       {},
       {},
       {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}, {6, 6, 0}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const run::RunModel model = race(c.classes, sixCars);
    const Standings standings = computeStandings(model, decided(c.decisions));
    EXPECT_EQ(placesOf(standings), c.places);
    EXPECT_EQ(classesOf(standings), c.expectedClasses);
  }
}

TEST(Classes, AClassIsWonWhenItsLeaderTakesTheFlag) {
  const std::vector<std::string> classes = {"Pro", "Pro", "Am", "Am"};
  run::RunModel model;
  std::array<run::Entry, run::kCars> entries{};
  for (int i = 0; i < 4; ++i) {
    entries[static_cast<std::size_t>(i)].team = "T" + std::to_string(i + 1);
    entries[static_cast<std::size_t>(i)].carClass = classes[static_cast<std::size_t>(i)];
  }
  model.chooseEvent("Classes", entries, {});
  model.chooseSession({run::SessionKind::kTimedRace, 300, 0});
  model.start(kStart);
  for (int car = 1; car <= 4; ++car) EXPECT_TRUE(model.press(car, kStart + 0.5f));
  // Four laps each: no flag yet, no class has a winner.
  for (int n = 1; n <= 4; ++n) {
    EXPECT_TRUE(model.press(1, kStart + 60.0f * static_cast<float>(n)));
    EXPECT_TRUE(model.press(2, kStart + 61.0f * static_cast<float>(n)));
    EXPECT_TRUE(model.press(3, kStart + 62.0f * static_cast<float>(n)));
  }
  // Car 4 is a lap down on car 3: three laps at 75 s.
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(model.press(4, kStart + 75.0f * static_cast<float>(n)));
  EXPECT_EQ(classesOf(computeStandings(model)), (Classes{{"Pro", {2, 0}}, {"Am", {2, 0}}}));

  // The flag falls for car 1 at 5:00: Pro is won, Am not yet.
  EXPECT_TRUE(model.press(1, kStart + 300));
  EXPECT_EQ(classesOf(computeStandings(model)), (Classes{{"Pro", {2, 1}}, {"Am", {2, 0}}}));
  // Car 4, a lap behind Am's leader, takes the flag first of Am: Am's leader has yet to.
  EXPECT_TRUE(model.press(4, kStart + 301));
  EXPECT_EQ(classesOf(computeStandings(model)), (Classes{{"Pro", {2, 1}}, {"Am", {2, 0}}}));
  // Car 3 takes it: it wins Am, whatever crossed before it.
  EXPECT_TRUE(model.press(3, kStart + 310));
  EXPECT_EQ(classesOf(computeStandings(model)), (Classes{{"Pro", {2, 1}}, {"Am", {2, 3}}}));
}

TEST(Classes, AfterF10TheFirstOfTheClassToHaveTakenTheFlagWins) {
  run::RunModel model;
  std::array<run::Entry, run::kCars> entries{};
  const char* classes[] = {"Pro", "Am", "Am"};
  for (int i = 0; i < 3; ++i) {
    entries[static_cast<std::size_t>(i)].team = "T" + std::to_string(i + 1);
    entries[static_cast<std::size_t>(i)].carClass = classes[i];
  }
  model.chooseEvent("Classes", entries, {});
  model.chooseSession({run::SessionKind::kTimedRace, 300, 0});
  model.start(kStart);
  for (int car = 1; car <= 3; ++car) EXPECT_TRUE(model.press(car, kStart + 0.5f));
  // Car 2 leads Am by a lap and stops on track after 4:40; car 3 takes the flag at 5:20.
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(model.press(2, kStart + 70.0f * static_cast<float>(n)));
  for (int n = 1; n <= 5; ++n) EXPECT_TRUE(model.press(1, kStart + 60.0f * static_cast<float>(n)));
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(model.press(3, kStart + 80.0f * static_cast<float>(n)));
  EXPECT_TRUE(model.press(3, kStart + 320));
  Standings standings = computeStandings(model);
  EXPECT_EQ(placesOf(standings), (Places{{1, 1, 1}, {2, 2, 1}, {3, 3, 2}}));
  EXPECT_EQ(classesOf(standings), (Classes{{"Pro", {1, 1}}, {"Am", {2, 0}}}));
  EXPECT_TRUE(model.finish(kStart + 330));
  standings = computeStandings(model);
  EXPECT_EQ(classesOf(standings), (Classes{{"Pro", {1, 1}}, {"Am", {2, 3}}}));
}

TEST(Classes, PracticeAndTheComingSessionHavePlacesButNoWinner) {
  run::RunModel model;
  std::array<run::Entry, run::kCars> entries{};
  const char* classes[] = {"Pro", "Am", "Pro"};
  for (int i = 0; i < 3; ++i) {
    entries[static_cast<std::size_t>(i)].team = "T" + std::to_string(i + 1);
    entries[static_cast<std::size_t>(i)].carClass = classes[i];
    model.changeIdentifier(i + 1, "T" + std::to_string(i + 1));
  }
  model.chooseEvent("Classes", entries, {});
  model.chooseSession({run::SessionKind::kPractice, 0, 0});
  EXPECT_EQ(placesOf(comingStandings(model)), (Places{{1, 1, 1}, {2, 2, 1}, {3, 3, 2}}));

  model.start(kStart);
  const float best[] = {62, 61, 60};
  for (int car = 1; car <= 3; ++car) {
    EXPECT_TRUE(model.press(car, kStart));
    EXPECT_TRUE(model.press(car, kStart + best[car - 1]));
  }
  EXPECT_TRUE(model.finish(kStart + 100));
  const Standings standings = computeStandings(model);
  EXPECT_EQ(placesOf(standings), (Places{{3, 1, 1}, {2, 2, 1}, {1, 3, 2}}));
  EXPECT_EQ(classesOf(standings), (Classes{{"Pro", {2, 0}}, {"Am", {1, 0}}}));
}

}  // namespace
}  // namespace korvelin::standings
