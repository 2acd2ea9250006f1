#include "standings/stints.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/run.hpp"
#include "standings/standings.hpp"

namespace korvelin::standings {
namespace {

constexpr float kStart = 36000;

// What is done at a number of seconds after F9: 'p' a press of car 1, 'i' its entry to the
// pit lane, 'o' its exit, 'w' its last pit mark taken back, 'f' F10.
using Events = std::vector<std::pair<double, char>>;

// A stint as worked out by hand, in seconds since F9; -1 for none.
struct Expected {
  double out;
  double in;
  bool endsInPit;
  int laps;
  double best;
  double average;
  double pitTime;
};

std::optional<run::Hundredths> hundredthsOf(double seconds) {
  if (seconds < 0) return std::nullopt;
  return static_cast<run::Hundredths>(seconds * 100 + 0.5);
}

std::optional<run::Hundredths> hundredthsOf(const std::optional<Seconds>& seconds) {
  if (!seconds) return std::nullopt;
  return seconds->hundredths;
}

TEST(Stints, RunFromTheStartOrAnExitToTheNextEntryOrTheFlag) {
  const run::Session practice;
  const run::Session twoMinutes{run::SessionKind::kTimedRace, 120, 0};
  const struct {
    const char* what;
    run::Session session;
    Events events;
    std::vector<Expected> stints;
    int stops;
    bool inPit;
    std::optional<float> pitSince;
  } cases[] = {
      {"no stop, to F10",
       practice,
       {{10, 'p'}, {70, 'p'}, {130.5, 'p'}, {150, 'f'}},
       {{0, 150, false, 2, 60, 60.25, -1}},
       0, false, std::nullopt},
      // 100 + 30 + 110: the stints and the stop add up to the 240 seconds to F10.
      {"a stop within a lap",
       practice,
       {{10, 'p'}, {70, 'p'}, {100, 'i'}, {130, 'o'}, {160, 'p'}, {219, 'p'}, {240, 'f'}},
       {{0, 100, true, 1, 60, 60, 30}, {130, 240, false, 2, 59, 59, -1}},
       1, false, std::nullopt},
      // The crossing in the pit lane ends the first stint's in-lap; the out-lap is the second
      // stint's. Neither tells the pace.
      {"the line crossed in the pit lane",
       practice,
       {{10, 'p'}, {70, 'p'}, {100, 'i'}, {110, 'p'}, {140, 'o'}, {200, 'p'}, {255, 'p'},
        {260, 'f'}},
       {{0, 100, true, 2, 60, 60, 40}, {140, 260, false, 2, 55, 55, -1}},
       1, false, std::nullopt},
      {"in the pit lane as the run goes on",
       practice,
       {{10, 'p'}, {70, 'p'}, {100, 'i'}},
       {{0, 100, true, 1, 60, 60, -1}},
       1, true, kStart + 100},
      // An F10 with the car in the pit lane ends its stop there.
      {"in the pit lane at F10",
       practice,
       {{10, 'p'}, {70, 'p'}, {100, 'i'}, {150, 'f'}},
       {{0, 100, true, 1, 60, 60, 50}},
       1, true, std::nullopt},
      {"an exit taken back and marked again",
       practice,
       {{10, 'p'}, {50, 'i'}, {60, 'o'}, {65, 'w'}, {90, 'o'}, {100, 'p'}, {120, 'f'}},
       {{0, 50, true, 0, -1, -1, 40}, {90, 120, false, 1, -1, -1, -1}},
       1, false, std::nullopt},
      {"an entry taken back",
       practice,
       {{10, 'p'}, {50, 'i'}, {55, 'w'}, {70, 'p'}, {80, 'f'}},
       {{0, 80, false, 1, 60, 60, -1}},
       0, false, std::nullopt},
      {"a start from the pit lane",
       practice,
       {{5, 'i'}, {20, 'o'}, {30, 'p'}, {90, 'p'}, {100, 'f'}},
       {{0, 5, true, 0, -1, -1, 15}, {20, 100, false, 1, 60, 60, -1}},
       1, false, std::nullopt},
      // The leader takes the flag at 130; its entry after it is no stop of the race, though
      // the car does stand in the pit lane.
      {"a race: the flag ends the last stint",
       twoMinutes,
       {{10, 'p'}, {70, 'p'}, {130, 'p'}, {140, 'i'}},
       {{0, 130, false, 2, 60, 60, -1}},
       0, true, kStart + 140},
      {"a race: a stop before the flag",
       twoMinutes,
       {{10, 'p'}, {40, 'i'}, {50, 'o'}, {70, 'p'}, {130, 'p'}, {150, 'p'}},
       {{0, 40, true, 0, -1, -1, 10}, {50, 130, false, 2, 60, 60, -1}},
       1, false, std::nullopt},
  };
  for (const auto& c : cases) {
    run::RunModel run;
    run.chooseSession(c.session);
    run.start(kStart);
    for (const auto& [after, what] : c.events) {
      const float clock = kStart + static_cast<float>(after);
      if (what == 'p') run.press(1, clock);
      if (what == 'i') run.enterPit(1, clock);
      if (what == 'o') run.leavePit(1, clock);
      if (what == 'w') run.withdrawPitMark(1);
      if (what == 'f') run.finish(clock);
    }
    const Standings standings = computeStandings(run);
    ASSERT_EQ(standings.cars.size(), 1u) << c.what;
    const CarStints& got = standings.cars.front().stints;
    EXPECT_EQ(got.stops, c.stops) << c.what;
    EXPECT_EQ(got.inPit, c.inPit) << c.what;
    EXPECT_EQ(got.pitSince, c.pitSince) << c.what;
    ASSERT_EQ(got.stints.size(), c.stints.size()) << c.what;
    run::Hundredths total = 0;
    for (std::size_t i = 0; i < c.stints.size(); ++i) {
      const Stint& stint = got.stints[i];
      const Expected& want = c.stints[i];
      const std::string what = std::string(c.what) + ", stint " + std::to_string(i + 1);
      EXPECT_EQ(stint.number, static_cast<int>(i) + 1) << what;
      EXPECT_EQ(stint.out.hundredths, hundredthsOf(want.out)) << what;
      EXPECT_EQ(hundredthsOf(stint.in), hundredthsOf(want.in)) << what;
      EXPECT_EQ(stint.endsInPit, want.endsInPit) << what;
      EXPECT_EQ(stint.laps, want.laps) << what;
      EXPECT_EQ(hundredthsOf(stint.best), hundredthsOf(want.best)) << what;
      EXPECT_EQ(hundredthsOf(stint.average), hundredthsOf(want.average)) << what;
      EXPECT_EQ(hundredthsOf(stint.pitTime), hundredthsOf(want.pitTime)) << what;
      if (stint.time) total += stint.time->hundredths;
      if (stint.pitTime) total += stint.pitTime->hundredths;
    }
    // Whenever the car's session has ended, its stints and stops fill it to the hundredth.
    const Stint& last = got.stints.back();
    if (last.in) {
      const run::Hundredths end =
          last.endsInPit && last.pitTime ? last.in->hundredths + last.pitTime->hundredths
                                         : last.in->hundredths;
      EXPECT_EQ(total, end) << c.what;
    }
  }
}

TEST(Stints, NoneBeforeTheStart) {
  run::RunModel run;
  const CarStints none = carStints(run, 1, nullptr);
  EXPECT_TRUE(none.stints.empty());
  EXPECT_EQ(none.stops, 0);
  run.start(kStart);
  const CarStints one = carStints(run, 4, nullptr);
  ASSERT_EQ(one.stints.size(), 1u);
  EXPECT_EQ(one.stints[0].out.hundredths, 0);
  EXPECT_FALSE(one.stints[0].in);
}

// Each driver's time at the wheel: a name adds up all of its stints, in the order each
// driver first drove; an unnamed stint is its own line; the stint that goes on counts to now.
TEST(Stints, DriveTimesAddUpEachDriversStints) {
  auto stint = [](int number, const char* driver, run::Hundredths out,
                  std::optional<run::Hundredths> time) {
    Stint s;
    s.number = number;
    s.driver = driver;
    s.out = secondsOf(out);
    if (time) s.time = secondsOf(*time);
    return s;
  };
  CarStints car;
  car.stints = {stint(1, "Ana", 0, 360000), stint(2, "", 362000, 300000),
                stint(3, "Ben", 664000, 350000), stint(4, "Ana", 1016000, std::nullopt)};
  const std::vector<DriveTime> times = driveTimes(car, secondsOf(1100000));
  ASSERT_EQ(times.size(), 3u);
  EXPECT_EQ(times[0].driver, "Ana");
  EXPECT_EQ(times[0].time.hundredths, 360000 + 84000);
  EXPECT_EQ(times[1].driver, "Stint 2");
  EXPECT_EQ(times[1].time.hundredths, 300000);
  EXPECT_EQ(times[2].driver, "Ben");
  EXPECT_EQ(times[2].time.hundredths, 350000);
  EXPECT_EQ(driverText(car.stints[1]), "Stint 2");
  EXPECT_EQ(driverText(car.stints[2]), "Ben");
}

}  // namespace
}  // namespace korvelin::standings
