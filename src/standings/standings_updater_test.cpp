#include "standings/standings_updater.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "run/run.hpp"

namespace korvelin::standings {
namespace {

// A run written one operation a line, as a journal holds them: "units english", "track 0.8",
// "name CAR TEXT", "timed SECONDS", "laps N", "practice", "start CLOCK", "press CAR CLOCK",
// "withdraw CAR", "split CAR", "resume", "finish CLOCK", "reopen", "pitin CAR CLOCK",
// "pitout CAR CLOCK", "pitwithdraw CAR", and "teams", a team race of two classes: cars 1 and 3
// in Pro, 2 and 4 in Club, each with two drivers, a stop of 30 s at least and one to make.
void apply(run::RunModel& model, const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  int car = 0;
  float clock = 0;
  if (word == "units") {
    in >> word;
    model.chooseUnits(word == "english" ? run::Units::kEnglish : run::Units::kMetric);
  } else if (word == "track") {
    in >> clock;
    model.changeTrackLength(clock);
  } else if (word == "name") {
    in >> car >> word;
    model.changeIdentifier(car, word);
  } else if (word == "timed") {
    in >> car;
    model.chooseSession({run::SessionKind::kTimedRace, car, 0});
  } else if (word == "laps") {
    in >> car;
    model.chooseSession({run::SessionKind::kLapRace, 0, car});
  } else if (word == "practice") {
    model.chooseSession({});
  } else if (word == "start") {
    in >> clock;
    model.start(clock);
  } else if (word == "press") {
    in >> car >> clock;
    ASSERT_TRUE(model.press(car, clock)) << line;
  } else if (word == "withdraw") {
    in >> car;
    ASSERT_TRUE(model.withdraw(car)) << line;
  } else if (word == "split") {
    in >> car;
    ASSERT_TRUE(model.split(car)) << line;
  } else if (word == "resume") {
    ASSERT_TRUE(model.resume());
  } else if (word == "finish") {
    in >> clock;
    ASSERT_TRUE(model.finish(clock));
  } else if (word == "reopen") {
    ASSERT_TRUE(model.reopen());
  } else if (word == "pitin") {
    in >> car >> clock;
    ASSERT_TRUE(model.enterPit(car, clock)) << line;
  } else if (word == "pitout") {
    in >> car >> clock;
    ASSERT_TRUE(model.leavePit(car, clock)) << line;
  } else if (word == "pitwithdraw") {
    in >> car;
    ASSERT_TRUE(model.withdrawPitMark(car)) << line;
  } else if (word == "teams") {
    std::array<run::Entry, run::kCars> entries;
    for (int n = 1; n <= 4; ++n) {
      const std::string team = "Team " + std::to_string(n);
      entries[static_cast<std::size_t>(n - 1)] = {team, n % 2 == 1 ? "Pro" : "Club",
                                                  {team + " A", team + " B"}};
    }
    run::RaceRules rules;
    rules.minimumPitSeconds = 30;  // car 3's 25 s stop is short
    rules.mandatoryStops = 1;      // the others finish without one
    model.chooseEvent("Six hours", entries, rules);
  } else {
    FAIL() << "no such step: " << line;
  }
}

// Where two standings first differ, for the failure's message.
std::string firstDifference(const Standings& kept, const Standings& whole) {
  if (!(kept.classification == whole.classification)) return "the classification";
  if (kept.cars.size() != whole.cars.size()) return "the number of cars";
  for (std::size_t i = 0; i < kept.cars.size(); ++i) {
    if (!(kept.cars[i] == whole.cars[i])) return "the car at place " + std::to_string(i + 1);
  }
  return "the run's fields";
}

// Follows the run of lines with an updater, asking it for the standings after every line (or
// only at the end), each time against the standings worked out whole.
std::uint64_t checkAgainstWhole(const std::vector<std::string>& lines, bool everyLine = true) {
  run::RunModel model;
  StandingsUpdater updater;
  model.addObserver(updater);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    apply(model, lines[i]);
    if (!everyLine && i + 1 < lines.size()) continue;
    const Standings& kept = updater.standings(model);
    const Standings whole = computeStandings(model);
    if (i + 1 == lines.size() && lines[0] == "teams") {
      // The rules are broken in it: the breaches are among what is kept.
      EXPECT_FALSE(whole.breaches.empty());
      EXPECT_FALSE(whole.classes.empty());
    }
    EXPECT_TRUE(kept == whole) << "after line " << i + 1 << " (" << lines[i]
                               << "): " << firstDifference(kept, whole);
  }
  return updater.wholeComputations();
}

struct Case {
  const char* name;
  std::vector<std::string> lines;
};

TEST(StandingsUpdaterTest, GivesTheWholeStandingsAfterEveryLine) {
  const std::vector<Case> cases = {
      {"timed race: flag, cars finishing, presses after the finish",
       {"name 1 Kart", "name 2 Blue", "track 0.8", "timed 100", "start 36000", "press 1 36001",
        "press 2 36003", "press 3 36004", "press 1 36041", "press 2 36042.5", "press 3 36050",
        "press 1 36080.25", "press 2 36081", "press 1 36102", "press 3 36103",
        "press 2 36104.5", "press 1 36140", "press 3 36141", "press 2 36150", "finish 36160"}},
      {"lap race: a withdrawal, a split, the flag and a reopen",
       {"laps 3", "units english", "track 0.5", "start 50000", "press 1 50001",
        "press 2 50002", "press 1 50030", "press 2 50031", "withdraw 2", "press 2 50032",
        "press 1 50060", "split 1", "press 2 50061", "press 1 50090", "press 2 50093",
        "press 1 50120", "finish 50125", "reopen", "press 2 50130", "press 3 50131",
        "finish 50140"}},
      {"practice: best-lap order, equal bests, a car without a lap",
       {"practice", "start 1000", "press 1 1001", "press 2 1002", "press 3 1003",
        "press 1 1041", "press 2 1042", "press 1 1080", "press 2 1081", "press 2 1119",
        "press 1 1119.5", "press 4 1120", "press 1 1158.5", "finish 1200"}},
      {"across midnight, a crossing in a hundredth taken, one before the latest",
       {"timed 60", "start 86390", "press 1 86395", "press 2 86396", "press 1 30",
        "press 2 30", "press 3 31", "press 3 29", "press 1 70", "press 2 71.5",
        "press 1 100", "press 2 100"}},
      {"marks: short and long laps, a resume, names changed mid-race",
       {"timed 3600", "start 20000", "press 1 20001", "press 1 20041", "press 1 20081",
        "press 1 20121", "press 1 20141", "press 1 20261", "resume", "press 1 20300",
        "name 1 Renamed", "press 1 20340", "track 1.2", "press 1 20380"}},
      {"a team race of two classes: pit stops, a mark taken back, class winners",
       {"teams", "laps 4", "start 40000", "press 1 40001", "press 2 40002", "press 3 40003",
        "press 4 40004", "press 1 40040", "press 2 40041", "pitin 3 40050", "press 3 40060",
        "pitout 3 40075", "press 4 40079", "press 1 40080", "pitin 2 40090", "pitwithdraw 2",
        "press 2 40100", "press 3 40110", "press 1 40120", "press 4 40121", "press 2 40140",
        "press 1 40160", "press 3 40161", "press 2 40180", "press 4 40181", "press 3 40200",
        "press 4 40220"}},
      {"a new run after a finished one",
       {"laps 2", "start 3000", "press 1 3001", "press 1 3040", "press 1 3080", "finish 3090",
        "start 4000", "press 2 4001", "press 2 4040"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    checkAgainstWhole(c.lines);
  }
}

// Eight cars for an hour, a lap each 40 s give or take, their presses in the order they cross,
// and a timed race that ends part of the way: laps 4 s long and 70 s long among them.
std::vector<std::string> longRace(int laps) {
  std::vector<std::string> lines = {"timed 3000", "track 0.9", "start 30000"};
  struct Crossing {
    double clock;
    int car;
  };
  std::vector<Crossing> crossings;
  std::uint32_t seed = 12345;
  for (int car = 1; car <= run::kCars; ++car) {
    double clock = 30000 + car * 0.37;
    crossings.push_back({clock, car});
    for (int lap = 1; lap <= laps; ++lap) {
      seed = seed * 1103515245u + 12345u;
      double length = 38 + static_cast<double>(seed >> 16 & 0x3ff) / 256.0;
      if (lap == 17 && car == 3) length = 4;
      if (lap == 23 && car == 5) length = 70;
      clock += length;
      crossings.push_back({clock, car});
    }
  }
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const Crossing& a, const Crossing& b) { return a.clock < b.clock; });
  // In hundredths, each crossing after the one before: crossings in one hundredth are the
  // other test's.
  long previous = 0;
  char line[64];
  for (const Crossing& crossing : crossings) {
    const long hundredths = std::max(previous + 1, std::lround(crossing.clock * 100));
    previous = hundredths;
    std::snprintf(line, sizeof line, "press %d %ld.%02ld", crossing.car, hundredths / 100,
                  hundredths % 100);
    lines.emplace_back(line);
  }
  return lines;
}

TEST(StandingsUpdaterTest, KeepsALongRaceWithoutWorkingItOutWhole) {
  const std::vector<std::string> lines = longRace(90);
  // Once for each line of the set-up and the start, and never again while each press is the
  // latest crossing.
  EXPECT_EQ(checkAgainstWhole(lines), 3u);
}

TEST(StandingsUpdaterTest, AppliesEveryPressOfABatchAskedForOnce) {
  std::vector<std::string> lines = longRace(40);
  lines.insert(lines.begin() + 200, "withdraw " + lines[199].substr(6, 1));
  lines.emplace_back("finish 32000");
  EXPECT_EQ(checkAgainstWhole(lines, false), 1u);
  // The set-up and the start, the withdrawal and the finish.
  EXPECT_EQ(checkAgainstWhole(lines), 5u);
}

}  // namespace
}  // namespace korvelin::standings
