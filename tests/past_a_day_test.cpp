// Races and practice of a day and more: eight cars timed press by press through the run
// model for 24 to 25 hours, a lap each 40 s (about 2,200 laps a car). The clock of the time
// of day starts again at midnight and comes back to F9's own reading a day later, so only
// the run's count of days tells a crossing 24 h after F9 from one at F9. Every expected value
// is worked out here by hand from the planted crossings:
//
//   F9 at 10:00:00.50; car c's first press 36 s + (9 - c) s after it (car 8 at 37 s, car 1 at
//   44 s), then one every 40 s, so car c completes lap k at 36 s + (9 - c) s + 40 k s. Lap
//   2159 ends 23:59:57 after F9 for car 8, 23:59:59 for car 6, 24:00:00 for car 5 and
//   24:00:04 for car 1: the day's end falls in the middle of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal.hpp"
#include "journal/journal_reader.hpp"
#include "rmonitor/rmonitor_records.hpp"
#include "run/hundredths.hpp"
#include "run/run.hpp"
#include "standings/classification.hpp"
#include "standings/standings.hpp"
#include "standings/standings_updater.hpp"
#include "standings/stints.hpp"
#include "support/memory_file_system.hpp"
#include "support/scripted_terminal.hpp"

namespace korvelin {
namespace {

using run::Hundredths;

// F9 at 10:00:00.50, so that no press falls on midnight exactly, where the model counts no lap
// as started.
constexpr Hundredths kStart = 36000 * 100 + 50;
constexpr Hundredths kHour = 360000;
constexpr Hundredths kDay = 24 * kHour;
constexpr Hundredths kLap = 4000;

Hundredths firstCrossing(int car) { return 3600 + (9 - car) * 100; }
// Where car completes lap k on the regular schedule.
Hundredths lapEnd(int car, int k) { return firstCrossing(car) + k * kLap; }

enum class What { kPress, kPitIn, kPitOut };
struct Event {
  Hundredths at;  // since F9
  int car;
  What what = What::kPress;
};

// A lap of the schedule made longer (or shorter) by some hundredths, and every lap after it
// ending that much later.
struct LapChange {
  int car;
  int lap;
  Hundredths by;
};

// A run timed as the program times it: the scripted clock set to each event's moment and
// read back as the time of day in single precision.
class DayRun {
 public:
  explicit DayRun(run::Session session) { model.chooseSession(session); }

  // The reading of the clock at since hundredths after F9.
  float clockAt(Hundredths since) {
    clock.set(static_cast<double>(kStart + since) / 100.0);
    return clock.clockSeconds();
  }

  // F9, then every car on the regular schedule, changed by changes, up to and with until, and
  // the planted events.
  void time(Hundredths until, const std::vector<Event>& planted = {},
            const std::vector<LapChange>& changes = {}) {
    std::vector<Event> events = planted;
    for (int car = 1; car <= run::kCars; ++car) {
      Hundredths shift = 0;
      for (int k = 0;; ++k) {
        for (const LapChange& change : changes) {
          if (change.car == car && change.lap == k) shift += change.by;
        }
        const Hundredths at = lapEnd(car, k) + shift;
        if (at > until) break;
        events.push_back({at, car});
      }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    model.start(clockAt(0));
    for (const Event& e : events) apply(e);
  }

  void apply(const Event& e) {
    const float at = clockAt(e.at);
    switch (e.what) {
      case What::kPress:
        ASSERT_TRUE(model.press(e.car, at)) << e.car << " at " << e.at;
        break;
      case What::kPitIn:
        ASSERT_TRUE(model.enterPit(e.car, at));
        break;
      case What::kPitOut:
        ASSERT_TRUE(model.leavePit(e.car, at));
        break;
    }
  }

  run::RunModel model;
  console::ScriptedClock clock{static_cast<double>(kStart) / 100.0};
};

std::vector<int> carsFromEightDown() { return {8, 7, 6, 5, 4, 3, 2, 1}; }

// What a classification must hold: the flag, the order and each car's laps and last crossing.
struct DayCase {
  std::string what;
  run::Session session;
  Hundredths until;  // the cars lap until this long after F9
  bool chequered;
  int winner;
  Hundredths chequeredAt;
  std::vector<int> raceOrder;
  std::vector<int> laps;                 // car 1 first
  std::vector<Hundredths> lastCrossing;  // car 1 first
  bool finished;                         // every car
  Hundredths now;                        // the clock read at this long after F9
  standings::Flag flag;
  std::optional<Hundredths> timeToGo;
};

std::vector<Hundredths> crossingsAtLap(int k, Hundredths shiftFrom = 0) {
  std::vector<Hundredths> at;
  for (int car = 1; car <= run::kCars; ++car) at.push_back(lapEnd(car, k) + shiftFrom);
  return at;
}

TEST(PastADay, TheClassificationCountsTheDays) {
  const run::Session day{run::SessionKind::kTimedRace, 24 * 3600, 0};
  const run::Session thirty{run::SessionKind::kTimedRace, 30 * 3600, 0};
  const std::vector<DayCase> cases = {
      // Car 8's lap 2159 ends 3 s before the 24 hours: it leads, but not past the time. Its
      // lap 2160 at 24:00:37 is the first crossing after it and takes the flag; each other
      // car finishes at its own lap 2160, a second apart, and its later laps count for none.
      {"a 24-hour race: the flag and the finishes", day, kDay + 2 * 6000, true, 8, kDay + 3700,
       carsFromEightDown(), std::vector<int>(8, 2160), crossingsAtLap(2160), true, kDay + 2 * 6000,
       standings::Flag::kChequered, Hundredths{0}},
      // Built to car 1's lap 2159, 24:00:04: cars 5 to 1 completed it after the day's end,
      // cars 8 to 6 before. On equal laps the true order of crossing stands.
      {"a 30-hour race at the day's end", thirty, lapEnd(1, 2159), false, 0, 0, carsFromEightDown(),
       std::vector<int>(8, 2159), crossingsAtLap(2159), false, kDay + 1000, standings::Flag::kGreen,
       30 * kHour - (kDay + 1000)},
      // Just before car 8's lap 2160 in the 24-hour race: past the time, no flag yet.
      {"a 24-hour race past its time, before the flag", day, kDay + 3000, false, 0, 0,
       carsFromEightDown(), std::vector<int>(8, 2159), crossingsAtLap(2159), false, kDay + 3000,
       standings::Flag::kWhite, Hundredths{0}},
  };
  for (const DayCase& c : cases) {
    SCOPED_TRACE(c.what);
    DayRun run(c.session);
    run.time(c.until);
    const standings::Classification result = standings::classify(run.model);
    EXPECT_EQ(result.chequered, c.chequered);
    EXPECT_EQ(result.winner, c.winner);
    EXPECT_EQ(result.chequeredAt, c.chequeredAt);
    EXPECT_EQ(result.raceOrder, c.raceOrder);
    for (int car = 1; car <= run::kCars; ++car) {
      SCOPED_TRACE(car);
      const standings::CarResult* r = result.result(car);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->laps, c.laps[static_cast<std::size_t>(car - 1)]);
      EXPECT_EQ(r->lastCrossing, c.lastCrossing[static_cast<std::size_t>(car - 1)]);
      EXPECT_EQ(r->finished, c.finished);
    }
    const standings::SessionClock now = standings::sessionClock(result, run.clockAt(c.now));
    EXPECT_EQ(now.elapsed, c.now);
    EXPECT_EQ(now.flag, c.flag);
    EXPECT_EQ(now.timeToGo, c.timeToGo);

    // The lap chart at the last lap: car 8 first, car 1 eighth.
    const standings::Standings standings = standings::computeStandings(run.model);
    for (const standings::CarStanding& car : standings.cars) {
      EXPECT_EQ(car.lapPositions.back(), 9 - car.car) << "car " << car.car;
    }
  }
}

TEST(PastADay, FTenEndsTheRunADayAndMoreAfterFNine) {
  DayRun run({run::SessionKind::kTimedRace, 24 * 3600, 0});
  run.time(kDay + 6000);
  ASSERT_TRUE(run.model.finish(run.clockAt(kDay + 6500)));
  EXPECT_EQ(run.model.finishSinceStart(), kDay + 6500);
  const standings::Classification result = standings::classify(run.model);
  // Read at any moment, an ended session's time is F9 to F10.
  EXPECT_EQ(standings::sessionClock(result, run.clockAt(kHour)).elapsed, kDay + 6500);
  EXPECT_EQ(standings::sessionClock(result, run.clockAt(kHour)).flag, standings::Flag::kEnded);
  EXPECT_EQ(standings::elapsedSinceStart(standings::computeStandings(run.model), run.clockAt(0)),
            kDay + 6500);
}

// A practice of 25 hours in which car 3 sets a lap of 39 s at lap 90 (ending 1:00:41 after
// F9) and car 6 one of 39 s at lap 2205 (ending 24:30:38, 0:30:38 on the clock's count of
// the day); each makes the time up on the lap after. Car 2 stops from 24:10:05 to 24:11:05.
class TwentyFiveHours : public ::testing::Test {
 protected:
  TwentyFiveHours() : run({}) {
    run.time(
        25 * kHour,
        {{kDay + 10 * 6000 + 500, 2, What::kPitIn}, {kDay + 11 * 6000 + 500, 2, What::kPitOut}},
        {{3, 90, -100}, {3, 91, 100}, {6, 2205, -100}, {6, 2206, 100}});
  }
  DayRun run;
};

TEST_F(TwentyFiveHours, EqualBestLapsRankByTheTrueMomentTheyWereSet) {
  ASSERT_EQ(run.model.car(3).lap(90).endSinceStart, lapEnd(3, 90) - 100);
  ASSERT_EQ(run.model.car(6).lap(2205).endSinceStart, kDay + 30 * 6000 + 3800);
  const standings::Classification result = standings::classify(run.model);
  EXPECT_FALSE(result.chequered);
  // Car 3's 39 s came first; the others' best, 40 s at lap 1, in the order they set it.
  EXPECT_EQ(result.bestLapOrder, (std::vector<int>{3, 6, 8, 7, 5, 4, 2, 1}));
  // Cars 8 to 5 have completed lap 2249 by 25:00:00 (car 5 exactly at it), cars 4 to 1 not.
  EXPECT_EQ(result.raceOrder, carsFromEightDown());
  EXPECT_EQ(result.result(5)->laps, 2249);
  EXPECT_EQ(result.result(5)->lastCrossing, 25 * kHour);
  EXPECT_EQ(result.result(4)->laps, 2248);
  const standings::SessionClock now = standings::sessionClock(result, run.clockAt(25 * kHour));
  EXPECT_EQ(now.elapsed, 25 * kHour);
  EXPECT_EQ(now.flag, standings::Flag::kGreen);
}

TEST_F(TwentyFiveHours, AStopAfterTheDaysEndIsTimedFromFNine) {
  const standings::CarStints stints = standings::carStints(run.model, 2, nullptr);
  ASSERT_EQ(stints.stints.size(), 2u);
  EXPECT_EQ(stints.stops, 1);
  EXPECT_EQ(stints.stints[0].in->hundredths, kDay + 10 * 6000 + 500);
  EXPECT_EQ(stints.stints[0].time->hundredths, kDay + 10 * 6000 + 500);
  EXPECT_EQ(stints.stints[0].pitTime->hundredths, 6000);
  EXPECT_EQ(stints.stints[1].out.hundredths, kDay + 11 * 6000 + 500);
  EXPECT_FALSE(stints.stints[1].in.has_value());
}

TEST_F(TwentyFiveHours, ASplitAfterTheDaysEndPutsItsMidpointBetweenItsPresses) {
  // Car 4's lap 2248 ran from 24:58:41 to 24:59:21 after F9.
  ASSERT_TRUE(run.model.split(4));
  const run::Car& car = run.model.car(4);
  ASSERT_EQ(car.lapCount(), 2249);
  EXPECT_EQ(car.lap(2248).endSinceStart, lapEnd(4, 2248) - 2000);
  EXPECT_EQ(car.lap(2249).endSinceStart, lapEnd(4, 2248));
  EXPECT_EQ(car.presses()[2248].sinceStart, lapEnd(4, 2248) - 2000);
  const std::vector<Hundredths> laps = run::lapHundredths(car);
  EXPECT_EQ(laps[2247], 2000);
  EXPECT_EQ(laps[2248], 2000);
  // Now on 2249 laps, the first of them to have crossed at the last.
  const standings::Classification result = standings::classify(run.model);
  EXPECT_EQ(result.raceOrder, (std::vector<int>{4, 8, 7, 6, 5, 3, 2, 1}));
  EXPECT_EQ(result.result(4)->lastCrossing, lapEnd(4, 2248));
}

TEST_F(TwentyFiveHours, AWithdrawalAfterTheDaysEndGoesBackToThePressBefore) {
  EXPECT_EQ(run.model.latestSinceStart(), 25 * kHour);  // car 5's lap 2249
  ASSERT_TRUE(run.model.withdraw(5));
  EXPECT_EQ(run.model.latestSinceStart(), lapEnd(6, 2249));
  standings::Classification result = standings::classify(run.model);
  EXPECT_EQ(result.result(5)->laps, 2248);
  EXPECT_EQ(result.result(5)->lastCrossing, lapEnd(5, 2248));
  // Cars 5 and 4 on 2248 laps: car 5 crossed first.
  EXPECT_EQ(result.raceOrder, carsFromEightDown());
  // The press made again half a second later is 25 hours and half a second after F9.
  run.apply({25 * kHour + 50, 5});
  EXPECT_EQ(run.model.car(5).presses().back().sinceStart, 25 * kHour + 50);
  result = standings::classify(run.model);
  EXPECT_EQ(result.result(5)->lastCrossing, 25 * kHour + 50);
  EXPECT_EQ(run::lapHundredths(run.model.car(5)).back(), 4050);
}

TEST(PastADay, AJournalReadBackGivesTheSameTimesSinceFNine) {
  system::MemoryFileSystem files;
  DayRun run({run::SessionKind::kTimedRace, 30 * 3600, 0});
  // The journal's lines take their time of day from the clock the run is timed by.
  journal::Journal journal(run.clock, files, [] { return std::time_t{1'798'200'000}; });
  run.model.addObserver(journal);
  run.time(kDay + 5 * 6000, {{kDay + 6000, 2, What::kPitIn}, {kDay + 2 * 6000, 2, What::kPitOut}});
  ASSERT_TRUE(run.model.split(7));
  ASSERT_TRUE(run.model.withdraw(1));
  run.model.removeObserver(journal);
  std::string text;
  for (const auto& [name, contents] : files.files) {
    if (name.find("korvelin-journal") != std::string::npos) text = contents;
  }
  ASSERT_FALSE(text.empty());

  journal::JournalRun read;
  journal::JournalError error;
  ASSERT_TRUE(journal::readJournal(text, &read, &error)) << error.line << ": " << error.message;
  run::RunModel& again = read.model;
  for (int n = 1; n <= run::kCars; ++n) {
    SCOPED_TRACE(n);
    const run::Car& a = run.model.car(n);
    const run::Car& b = again.car(n);
    ASSERT_EQ(a.presses().size(), b.presses().size());
    for (std::size_t i = 0; i < a.presses().size(); ++i) {
      ASSERT_EQ(a.presses()[i].sinceStart, b.presses()[i].sinceStart) << i;
    }
    ASSERT_EQ(a.lapCount(), b.lapCount());
    for (int lap = 1; lap <= a.lapCount(); ++lap) {
      ASSERT_EQ(a.lap(lap).endSinceStart, b.lap(lap).endSinceStart) << lap;
    }
    EXPECT_EQ(a.pitMarksSinceStart(), b.pitMarksSinceStart());
  }
  // The planted ones, as the schedule has them.
  EXPECT_EQ(again.car(2).pitMarksSinceStart(),
            (std::vector<std::int64_t>{kDay + 6000, kDay + 12000}));
  // Car 7's last lap, 2166, ended at 24:04:38 and was split at 24:04:18.
  EXPECT_EQ(again.car(7).lap(2167).endSinceStart, lapEnd(7, 2166));
  EXPECT_EQ(again.car(7).lap(2166).endSinceStart, lapEnd(7, 2166) - 2000);
  // Car 1's lap 2166, at 24:04:44, was taken back: its last press ended lap 2165.
  EXPECT_EQ(again.car(1).presses().back().sinceStart, lapEnd(1, 2165));
  EXPECT_EQ(standings::classify(again), standings::classify(run.model));

  // Resumed, the run goes on a day and more after F9.
  ASSERT_TRUE(again.resume());
  ASSERT_TRUE(again.press(1, run.clockAt(kDay + 6 * 6000)));
  EXPECT_EQ(again.car(1).presses().back().sinceStart, kDay + 6 * 6000);
}

TEST(PastADay, TheUpdaterKeepsToTheWholeComputationOverTheDaysEnd) {
  DayRun run({run::SessionKind::kTimedRace, 24 * 3600, 0});
  standings::StandingsUpdater updater;
  run.model.addObserver(updater);
  run.time(kDay - 30 * 100);
  ASSERT_EQ(updater.standings(run.model), standings::computeStandings(run.model));
  // Each press from 23:59:30 to 24:01:00: lap 2159, the flag at car 8's lap 2160, the others'
  // finishes, and a crossing after them.
  std::vector<Event> presses;
  for (int car = 1; car <= run::kCars; ++car) {
    for (const int k : {2159, 2160}) {
      if (lapEnd(car, k) > kDay - 30 * 100) presses.push_back({lapEnd(car, k), car});
    }
  }
  presses.push_back({lapEnd(8, 2161), 8});
  std::stable_sort(presses.begin(), presses.end(),
                   [](const Event& a, const Event& b) { return a.at < b.at; });
  ASSERT_EQ(presses.size(), 17u);
  for (const Event& e : presses) {
    run.apply(e);
    ASSERT_EQ(updater.standings(run.model), standings::computeStandings(run.model))
        << "car " << e.car << " at " << e.at;
  }
  // Worked out whole once only: every press was applied to what the one before left.
  EXPECT_EQ(updater.wholeComputations(), 1u);
  const standings::Standings& standings = updater.standings(run.model);
  EXPECT_TRUE(standings.classification.chequered);
  EXPECT_EQ(standings.classification.winner, 8);
  EXPECT_EQ(standings.cars.front().total->text, "86437.00");
  EXPECT_EQ(standings.cars.back().car, 1);
  EXPECT_EQ(standings.cars.back().total->text, "86444.00");
  run.model.removeObserver(updater);
}

TEST(PastADay, TheFeedCountsItsHoursOnPastADay) {
  EXPECT_EQ(rmonitor::timeField(kDay * 10 + 37000), "24:00:37.000");
  EXPECT_EQ(rmonitor::wholeTimeField(25 * 3600 + 61), "25:01:01");
  // The time of day in the heartbeat stays within the day.
  EXPECT_NE(
      rmonitor::heartbeatRecord(0, 0, 86400 + 5, 90005, "Green").find("\"00:00:05\",\"25:00:05\""),
      std::string::npos);
}

}  // namespace
}  // namespace korvelin
