// A four-hour race of eight teams, journaled as the timer writes it and read back with race
// control's decisions file: every breach of the rules planted in the script is listed and no
// other, each team's stints and stops add up exactly to its race time, and each kind of
// penalty moves the classification as stated and back when it is taken back. The expected
// values are worked out by hand from the script below.
#include "support/team_race.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decisions/decisions.hpp"
#include "journal/journal_reader.hpp"
#include "standings/race_rules.hpp"
#include "standings/standings.hpp"

namespace korvelin {
namespace {

using standings::BreachKind;
using testing::ScriptedStop;
using testing::TeamScript;

constexpr std::int64_t kSecond = 100;

// The rules: 4 hours, pits shut for the first and last 30 minutes, stops of a minute at
// least, four of them, stints of an hour at most, 45 minutes each at the wheel.
run::RaceRules fourHourRules() {
  run::RaceRules rules;
  rules.minimumPitSeconds = 60;
  rules.mandatoryStops = 4;
  rules.maximumStintSeconds = 3600;
  rules.minimumDriveSeconds = 2700;
  rules.pitsClosedFirstSeconds = 1800;
  rules.pitsClosedLastSeconds = 1800;
  return rules;
}

// Car c laps at 38.5 s + 0.5 s a car (cars 7 and 8 both at 42 s, car 8 half a second behind
// car 7 all race, with the same stops), so that each car is laps ahead of the next: the
// stops' differences (70 s at most) are far less than the 0.5 s a lap between neighbours.
// Its stops come at 2820, 5710, 8600 and 11490 s plus 10 s a car, each 65 s plus 1 s a car.
// Planted in it:
//   car 2  its second stop (5730 s) lasts 50 s: 10 s short;
//   car 3  leaves out its first stop: its first stint runs to 5740 s, 2140 s over the
//          hour, and it makes three stops of four;
//   car 4  an extra stop at 1500 s (70 s), while the pits are shut after the start;
//   car 5  race control names Kai Muller, its first driver, for its third stint, so its
//          third driver Mo Haddad never drives;
//   car 6  an extra stop at 13000 s (71 s), while the pits are shut before the end;
//   car 7  an extra stop of 61 s at 7800 s serves the stop-and-go given at 12:00:00, and so
//          counts for none of its four;
//   car 8  the same extra stop, 0.5 s later, counts; its stop-and-go of 13:50:00 comes after
//          its last stop and is still owed at the flag.
testing::TeamRaceScript fourHours() {
  testing::TeamRaceScript script;
  script.title = "Club 4 Hours";
  script.rules = fourHourRules();
  script.raceSeconds = 4 * 3600;
  const std::vector<run::Entry> entries = {
      {"Équipe Rapide", "", {"Ana Lima", "Ben Okafor"}},
      {"Kartel 24", "", {"Chloé Martin", "Dev Patel", "Eli Stone"}},
      {"Slipstream", "", {"Femi Ade", "Gus Berg", "Hana Sato"}},
      {"Apex Hunters", "", {"Ines Ruiz", "Jon Park"}},
      {"Late Brakers", "", {"Kai Muller", "Lea Novak", "Mo Haddad"}},
      {"Pit Lane Poets", "", {"Nia Brown", "Oli Grant", "Pia Kovac", "Raf Costa"}},
      {"Blue Flag", "", {"Sam Reyes", "Tea Horvat"}},
      {"Red Mist", "", {"Uma Singh", "Vic Dalton"}},
  };
  for (int c = 1; c <= 8; ++c) {
    TeamScript& car = script.cars[static_cast<std::size_t>(c - 1)];
    const int like = c == 8 ? 7 : c;  // car 8 runs as car 7 does
    const std::int64_t behind = c == 8 ? 50 : 0;
    car.entry = entries[static_cast<std::size_t>(c - 1)];
    car.firstCrossing = 500 + 25 * like + behind;
    car.pace = like >= 7 ? 4200 : 3800 + 50 * like;
    car.phase = like == 7 ? 0 : like;
    for (const std::int64_t at : {2820, 5710, 8600, 11490}) {
      car.stops.push_back({(at + 10 * like) * kSecond + behind, (65 + like) * kSecond});
    }
  }
  auto stops = [&script](int car) -> std::vector<ScriptedStop>& {
    return script.cars[static_cast<std::size_t>(car - 1)].stops;
  };
  stops(2)[1].duration = 50 * kSecond;
  stops(3).erase(stops(3).begin());
  stops(4).insert(stops(4).begin(), {1500 * kSecond, 70 * kSecond});
  stops(6).push_back({13000 * kSecond, 71 * kSecond});
  stops(7).insert(stops(7).begin() + 2, {7800 * kSecond, 61 * kSecond});
  stops(8).insert(stops(8).begin() + 2, {7800 * kSecond + 50, 61 * kSecond});
  return script;
}

// Race control's decisions, made as the race went (F9 at 10:00:00).
constexpr const char* kDecisions =
    "korvelin-decisions 1\n"
    "1 11:05:00 driver 5 3 Kai Muller\n"
    "2 12:00:00 penalty 7 stop-go Unsafe release\n"
    "3 13:50:00 penalty 8 stop-go Track limits\n";

struct Race {
  journal::JournalRun run;
  decisions::Decisions decisions;
};

Race readRace(const std::string& journalText, const std::string& decisionsText) {
  Race race;
  journal::JournalError error;
  EXPECT_TRUE(journal::readJournal(journalText, &race.run, &error))
      << error.line << ": " << error.message;
  decisions::DecisionsError decisionsError;
  EXPECT_TRUE(decisions::readDecisions(decisionsText, &race.decisions, &decisionsError))
      << decisionsError.line << ": " << decisionsError.message;
  return race;
}

const std::string& fourHourJournal() {
  static const std::string text = testing::teamRaceJournal(fourHours());
  return text;
}

std::vector<int> order(const standings::Standings& standings) {
  std::vector<int> cars;
  for (const standings::CarStanding& car : standings.cars) cars.push_back(car.car);
  return cars;
}

const standings::CarStanding& carOf(const standings::Standings& standings, int car) {
  for (const standings::CarStanding& c : standings.cars) {
    if (c.car == car) return c;
  }
  ADD_FAILURE() << "no car " << car;
  return standings.cars.front();
}

// A breach as worked out by hand: seconds since F9, -1 for none, and "flag" (-2) for the
// car's finishing crossing.
constexpr double kFlag = -2;
struct ExpectedBreach {
  BreachKind kind;
  int car;
  const char* team;
  const char* driver;
  int stint;
  double from;
  double to;
  double time;
  double limit;
  double by;
  int stops;
};

std::optional<std::int64_t> hundredths(double seconds) {
  if (seconds < 0) return std::nullopt;
  return static_cast<std::int64_t>(seconds * 100 + 0.5);
}

std::optional<std::int64_t> hundredths(const std::optional<standings::Seconds>& seconds) {
  if (!seconds) return std::nullopt;
  return seconds->hundredths;
}

TEST(FourHourTeamRace, EveryBreachPlantedIsListedAndNoneInvented) {
  const Race race = readRace(fourHourJournal(), kDecisions);
  const standings::Standings standings =
      standings::computeStandings(race.run.model, race.decisions);
  ASSERT_TRUE(standings.teamRace);
  using K = BreachKind;
  const ExpectedBreach expected[] = {
      {K::kShortStop, 2, "Kartel 24", "Dev Patel", 2, 5730, 5780, 50, 60, 10, 0},
      {K::kLongStint, 3, "Slipstream", "Femi Ade", 1, 0, 5740, 5740, 3600, 2140, 0},
      {K::kTooFewStops, 3, "Slipstream", "", 0, kFlag, -1, -1, -1, -1, 3},
      {K::kPitsClosed, 4, "Apex Hunters", "Ines Ruiz", 1, 1500, 1570, -1, -1, -1, 0},
      {K::kShortDrive, 5, "Late Brakers", "Mo Haddad", 0, kFlag, -1, 0, 2700, 2700, 0},
      {K::kPitsClosed, 6, "Pit Lane Poets", "Nia Brown", 5, 13000, 13071, -1, -1, -1, 0},
  };
  ASSERT_EQ(standings.breaches.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const ExpectedBreach& want = expected[i];
    const standings::Breach& got = standings.breaches[i];
    SCOPED_TRACE(want.car);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.car, want.car);
    EXPECT_EQ(got.team, want.team);
    EXPECT_EQ(got.driver, want.driver);
    EXPECT_EQ(got.stint, want.stint);
    const standings::CarStanding& car = carOf(standings, want.car);
    ASSERT_TRUE(car.total);
    EXPECT_EQ(got.from.hundredths,
              want.from == kFlag ? car.total->hundredths : *hundredths(want.from));
    EXPECT_EQ(hundredths(got.to), hundredths(want.to));
    EXPECT_EQ(hundredths(got.time), hundredths(want.time));
    EXPECT_EQ(hundredths(got.limit), hundredths(want.limit));
    EXPECT_EQ(hundredths(got.by), hundredths(want.by));
    EXPECT_EQ(got.stops, want.stops);
    EXPECT_EQ(got.required, want.kind == K::kTooFewStops ? 4 : 0);
  }
  // Car 7's stop-and-go was served at its third stop; car 8's is owed still.
  EXPECT_EQ(carOf(standings, 7).stopGosOwed, 0);
  EXPECT_EQ(carOf(standings, 8).stopGosOwed, 1);
  EXPECT_EQ(carOf(standings, 5).stints.stints.at(2).driver, "Kai Muller");
}

TEST(FourHourTeamRace, EachTeamsStintsAndStopsAddUpExactlyToItsRaceTime) {
  const Race race = readRace(fourHourJournal(), kDecisions);
  const standings::Standings standings =
      standings::computeStandings(race.run.model, race.decisions);
  const testing::TeamRaceScript script = fourHours();
  // The flag falls at car 1's first crossing from 4 hours on; each car finishes at its first
  // crossing from then on.
  const std::vector<std::int64_t> leader = testing::crossingsOf(script.cars[0], 14460 * kSecond);
  const std::int64_t flag = *std::find_if(leader.begin(), leader.end(),
                                          [](std::int64_t at) { return at >= 14400 * kSecond; });
  const int stopsMade[] = {4, 4, 3, 5, 4, 5, 5, 5};
  ASSERT_EQ(standings.cars.size(), 8u);
  for (int c = 1; c <= 8; ++c) {
    SCOPED_TRACE(c);
    const standings::CarStanding& car = carOf(standings, c);
    const std::vector<std::int64_t> crossings =
        testing::crossingsOf(script.cars[static_cast<std::size_t>(c - 1)], 14500 * kSecond);
    const std::int64_t finish = *std::find_if(crossings.begin(), crossings.end(),
                                              [flag](std::int64_t at) { return at >= flag; });
    EXPECT_TRUE(car.finished);
    ASSERT_TRUE(car.total);
    EXPECT_EQ(car.total->hundredths, finish);
    EXPECT_EQ(car.stints.stops, stopsMade[c - 1]);
    ASSERT_EQ(car.stints.stints.size(), static_cast<std::size_t>(stopsMade[c - 1] + 1));
    std::int64_t sum = 0;
    for (const standings::Stint& stint : car.stints.stints) {
      ASSERT_TRUE(stint.time);
      sum += stint.time->hundredths;
      if (stint.pitTime) sum += stint.pitTime->hundredths;
    }
    EXPECT_EQ(sum, finish);
    // The stops take what the script gave them.
    const auto& stops = script.cars[static_cast<std::size_t>(c - 1)].stops;
    for (std::size_t s = 0; s < stops.size(); ++s) {
      EXPECT_EQ(car.stints.stints[s].in->hundredths, stops[s].entry);
      EXPECT_EQ(car.stints.stints[s].pitTime->hundredths, stops[s].duration);
    }
    // Each driver's time is the sum of the stints it drove.
    std::int64_t driven = 0;
    for (const standings::DriveTime& drive : standings::driveTimes(car.stints, *car.total)) {
      driven += drive.time.hundredths;
    }
    EXPECT_EQ(
        driven +
            [&] {
              std::int64_t pits = 0;
              for (const ScriptedStop& stop : stops) pits += stop.duration;
              return pits;
            }(),
        finish);
  }
}

TEST(FourHourTeamRace, EachPenaltyMovesTheClassificationAsStatedAndItsWithdrawalMovesItBack) {
  const std::vector<int> asRaced = {1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    const char* what;
    const char* penalty;  // decision 4
    std::vector<int> order;
    int car;
    int stopGosOwed;
  } cases[] = {
      // Cars 7 and 8 are level on laps, car 8 half a second behind.
      {"a second added", "4 14:10:00 penalty 7 +1 Jump start\n", {1, 2, 3, 4, 5, 6, 8, 7}, 7, 0},
      {"a lap taken off", "4 14:10:00 penalty 7 -1 Short cut\n", {1, 2, 3, 4, 5, 6, 8, 7}, 7, 0},
      // Car 6 is laps ahead of car 7: ten minutes move it nowhere.
      {"ten minutes added a lap ahead", "4 14:10:00 penalty 6 +600\n", asRaced, 6, 0},
      {"a disqualification",
       "4 14:10:00 penalty 1 dsq Dangerous driving\n",
       {2, 3, 4, 5, 6, 7, 8, 1},
       1,
       0},
      // Given after car 1's last stop: owed at the flag, and moving no one.
      {"a stop-and-go", "4 14:10:00 penalty 1 stop-go\n", asRaced, 1, 1},
  };
  {
    const Race race = readRace(fourHourJournal(), kDecisions);
    const standings::Standings standings =
        standings::computeStandings(race.run.model, race.decisions);
    EXPECT_EQ(order(standings), asRaced);
    const standings::CarStanding& seventh = standings.cars.at(6);
    const standings::CarStanding& eighth = standings.cars.at(7);
    EXPECT_EQ(seventh.laps, eighth.laps);
    ASSERT_TRUE(eighth.interval);
    EXPECT_EQ(eighth.interval->laps, 0);
    EXPECT_EQ(eighth.interval->seconds.hundredths, 50);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string given = std::string(kDecisions) + c.penalty;
    const Race penalised = readRace(fourHourJournal(), given);
    const standings::Standings after =
        standings::computeStandings(penalised.run.model, penalised.decisions);
    EXPECT_EQ(order(after), c.order);
    EXPECT_EQ(carOf(after, c.car).stopGosOwed, c.stopGosOwed);
    EXPECT_EQ(carOf(after, c.car).penalties.size(), c.car == 7 ? 2u : 1u);

    const Race withdrawn = readRace(fourHourJournal(), given + "5 14:20:00 withdraw 4\n");
    const standings::Standings back =
        standings::computeStandings(withdrawn.run.model, withdrawn.decisions);
    EXPECT_EQ(order(back), asRaced);
    EXPECT_EQ(carOf(back, c.car).stopGosOwed, 0);
    EXPECT_EQ(carOf(back, c.car).penalties.size(), c.car == 7 ? 1u : 0u);
    EXPECT_FALSE(carOf(back, c.car).disqualified);
    EXPECT_EQ(carOf(back, c.car).lapsDeducted, 0);
    EXPECT_FALSE(carOf(back, c.car).timeAdded);
  }
}

}  // namespace
}  // namespace korvelin
