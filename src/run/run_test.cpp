#include "run/run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "run/clock.hpp"
#include "run/hundredths.hpp"
#include "support/expected_run.hpp"

namespace korvelin::run {
namespace {

// Clock values of presses given as seconds from a midnight; the clock is the time of day.
float clockAt(double t) { return static_cast<float>(std::fmod(t, 86400.0)); }

RunModel startedRun(float clock = 36000) {
  RunModel run;
  run.start(clock);
  return run;
}

void pressAll(RunModel& run, int car, const std::vector<double>& times) {
  for (double t : times) ASSERT_TRUE(run.press(car, clockAt(t))) << t;
}

// Laps of 60 seconds and a little, from 10:00:00.
std::vector<double> lapPresses(int presses, double start = 36000) {
  std::vector<double> times;
  for (int i = 0; i < presses; ++i) times.push_back(start + i * 60.25 + (i % 7) * 0.125);
  return times;
}

using expected::expectSameCar;

TEST(RunTest, ANewRunHoldsNothing) {
  const RunModel run;
  EXPECT_FALSE(run.started());
  EXPECT_FALSE(run.finished());
  EXPECT_FALSE(run.timing());
  EXPECT_EQ(run.setUp().units, Units::kMetric);
  EXPECT_EQ(run.setUp().trackLength, 0);
  for (int car = 1; car <= kCars; ++car) {
    EXPECT_EQ(run.setUp().identifier(car), std::string(kIdentifierLength, '\0'));
    EXPECT_EQ(run.car(car).lapCount(), 0);
    EXPECT_FALSE(run.car(car).hasRunningLap());
  }
  EXPECT_EQ(run.largestLapCount(), 0);
}

TEST(RunTest, PressesMakeLapsInSinglePrecisionAcrossMidnight) {
  RunModel run = startedRun(86000);
  // The first press starts a lap; each further one completes it and starts the next.
  pressAll(run, 3, {86380.5, 86400 + 45.75, 86400 + 100.125});
  const Car& car = run.car(3);
  ASSERT_EQ(car.lapCount(), 2);
  EXPECT_EQ(car.lap(1).seconds, 65.25f);  // 19.5 s to midnight and 45.75 s after it
  EXPECT_EQ(car.lap(1).endClock, 45.75f);
  EXPECT_EQ(car.lap(2).seconds, 54.375f);
  EXPECT_EQ(car.runningLapStart(), 100.125f);
  EXPECT_EQ(run.largestLapCount(), 2);
  for (int other = 1; other <= kCars; ++other) {
    if (other != 3) {
      EXPECT_EQ(run.car(other).presses().size(), 0u) << other;
    }
  }
}

TEST(RunTest, AnUnroundedDifferenceIsTheLap) {
  // 36072.34 - 36000.1 in single precision, as the clock's own values give it.
  RunModel run = startedRun();
  pressAll(run, 1, {36000.1, 36072.34});
  EXPECT_EQ(run.car(1).lap(1).seconds, 36072.34f - 36000.1f);
}

TEST(RunTest, APressAtMidnightExactlyLeavesNoRunningLap) {
  RunModel run = startedRun(86000);
  // The lap ending at clock 0 counts; the lap it would start does not, so the press after
  // it only starts a lap, and a first press at 0 starts none either.
  pressAll(run, 2, {86370, 86400, 86400 + 40, 86400 + 100});
  EXPECT_EQ(run.car(2).lapCount(), 2);
  EXPECT_EQ(run.car(2).lap(1).seconds, 30);
  EXPECT_EQ(run.car(2).lap(1).endClock, 0);
  EXPECT_EQ(run.car(2).lap(2).seconds, 60);

  RunModel other = startedRun(86000);
  pressAll(other, 5, {86400});
  EXPECT_FALSE(other.car(5).hasRunningLap());
  pressAll(other, 5, {86400 + 5});
  EXPECT_EQ(other.car(5).lapCount(), 0);
  EXPECT_TRUE(other.car(5).hasRunningLap());
}

TEST(RunTest, WithdrawalLeavesTheCarAsARunWithoutThosePresses) {
  const double m = 86400;  // the midnight that ends the first day
  const struct {
    const char* what;
    std::vector<double> presses;
    int withdrawn;
  } cases[] = {
      {"one press", {36000.5}, 1},
      {"three laps", lapPresses(4), 1},
      {"two in a row", lapPresses(5), 2},
      {"every press", lapPresses(3), 3},
      {"a lap across midnight", {m - 70.5, m - 10.25, m + 55.125}, 1},
      {"back to the lap before midnight", {m - 70.5, m - 10.25, m + 55.125, m + 120}, 2},
      {"a press at midnight exactly", {m - 30, m, m + 40}, 1},
      {"the press at midnight itself", {m - 30, m, m + 40}, 2},
      {"past two hundred laps", lapPresses(206), 1},
  };
  for (const auto& c : cases) {
    RunModel with = startedRun(clockAt(c.presses.front() - 5));
    pressAll(with, 4, c.presses);
    for (int i = 0; i < c.withdrawn; ++i) EXPECT_TRUE(with.withdraw(4)) << c.what;

    RunModel without = startedRun(clockAt(c.presses.front() - 5));
    pressAll(without, 4, std::vector<double>(c.presses.begin(), c.presses.end() - c.withdrawn));
    expectSameCar(with.car(4), without.car(4), c.what);

    // Pressed again, the car goes on as if the withdrawn presses had never been.
    ASSERT_TRUE(with.press(4, clockAt(c.presses.back() + 61)));
    ASSERT_TRUE(without.press(4, clockAt(c.presses.back() + 61)));
    expectSameCar(with.car(4), without.car(4), std::string(c.what) + ", pressed again");
  }
}

TEST(RunTest, ASplitIsAPressAtTheLapsMidpoint) {
  const double m = 86400;  // the midnight that ends the first day
  const struct {
    const char* what;
    std::vector<double> presses;
    double midpoint;  // where the split's press falls
  } cases[] = {
      {"the only lap", {36000, 36130}, 36065},
      {"the last of three", {36000, 36060, 36121, 36191.5}, 36156.25},
      {"a lap ending at midnight", {m - 100, m - 60}, m - 80},
      {"a lap across midnight, split before it", {m - 50, m + 30}, m - 10},
      {"a lap across midnight, split after it", {m - 30, m + 50}, m + 10},
      {"the lap before a press at midnight exactly", {m - 100, m - 40, m, m + 25}, m - 20},
  };
  for (const auto& c : cases) {
    RunModel with = startedRun(clockAt(c.presses.front() - 5));
    pressAll(with, 6, c.presses);
    const int laps = with.car(6).lapCount();
    ASSERT_TRUE(with.split(6)) << c.what;

    // The run as if the car had been pressed at the midpoint.
    std::vector<double> pressed = c.presses;
    auto end = pressed.end() - 1;
    // A last lap that ended at midnight exactly: the press after it only started a lap.
    if (clockAt(*(end - 1)) == 0) --end;
    pressed.insert(end, c.midpoint);
    RunModel without = startedRun(clockAt(c.presses.front() - 5));
    pressAll(without, 6, pressed);
    expectSameCar(with.car(6), without.car(6), c.what);

    const Car& car = with.car(6);
    ASSERT_EQ(car.lapCount(), laps + 1) << c.what;
    EXPECT_EQ(car.lap(laps).seconds, car.lap(laps + 1).seconds) << c.what << ": equal halves";
    EXPECT_TRUE(car.lap(laps).split && car.lap(laps + 1).split) << c.what;
    for (int n = 1; n < laps; ++n) EXPECT_FALSE(car.lap(n).split) << c.what << " lap " << n;

    // The car goes on from the same running lap.
    ASSERT_TRUE(with.press(6, clockAt(c.presses.back() + 70)));
    ASSERT_TRUE(without.press(6, clockAt(c.presses.back() + 70)));
    expectSameCar(with.car(6), without.car(6), std::string(c.what) + ", pressed again");
    EXPECT_FALSE(with.car(6).laps().back().split) << c.what;
  }
}

TEST(RunTest, TheHalvesOfASplitAreEqualWhereTheMidpointIsRounded) {
  // 36145.12 + 32.44 is no single: the midpoint's clock value is the nearest one, and the
  // difference of the clock values around it would make halves a few thousandths apart.
  RunModel run = startedRun();
  pressAll(run, 1, {36001, 36073.34, 36145.12, 36210});
  const float whole = run.car(1).lap(3).seconds;
  ASSERT_TRUE(run.split(1));
  const Car& car = run.car(1);
  EXPECT_EQ(car.lap(3).seconds, car.lap(4).seconds);
  EXPECT_EQ(car.lap(3).seconds + car.lap(4).seconds, whole);
  EXPECT_NE(clockDifference(car.lap(3).endClock, 36145.12f), car.lap(3).seconds)
      << "the case this test is about";
  EXPECT_EQ(car.lap(3).endClock, 36145.12f + whole / 2);
  EXPECT_EQ(car.presses()[3].clock, car.lap(3).endClock);
}

TEST(RunTest, SplitsAndWithdrawalsTakeTurns) {
  RunModel run = startedRun();
  pressAll(run, 2, {36000, 36100});
  ASSERT_TRUE(run.split(2));  // 50 and 50
  ASSERT_TRUE(run.split(2));  // 50, 25 and 25
  ASSERT_EQ(run.car(2).lapCount(), 3);
  EXPECT_EQ(run.car(2).lap(1).seconds, 50);
  EXPECT_EQ(run.car(2).lap(2).seconds, 25);
  EXPECT_EQ(run.car(2).lap(3).seconds, 25);

  // A withdrawal takes back the last real press; the running lap then counts from the
  // split's press before it.
  ASSERT_TRUE(run.withdraw(2));
  EXPECT_EQ(run.car(2).lapCount(), 2);
  EXPECT_EQ(run.car(2).runningLapStart(), 36075);
  ASSERT_TRUE(run.withdraw(2));
  EXPECT_EQ(run.car(2).lapCount(), 1);
  EXPECT_EQ(run.car(2).runningLapStart(), 36050);
  EXPECT_TRUE(run.car(2).lap(1).split);
  ASSERT_TRUE(run.withdraw(2));
  ASSERT_TRUE(run.withdraw(2));
  EXPECT_FALSE(run.split(2)) << "no lap left to split";
  EXPECT_FALSE(run.withdraw(2));
}

TEST(RunTest, ALapThatRunsThroughAResumeIsMarked) {
  RunModel run = startedRun();
  pressAll(run, 1, {36000, 36060});      // a lap running at the resume
  pressAll(run, 2, {36010});             // a first lap running
  pressAll(run, 3, {36000, 36061});      // withdrawn into the resume below
  ASSERT_TRUE(run.resume());
  pressAll(run, 1, {36300, 36360});
  pressAll(run, 2, {36310});
  pressAll(run, 4, {36305, 36365});      // no press before the resume
  EXPECT_EQ(run.car(1).lapCount(), 3);
  EXPECT_FALSE(run.car(1).lap(1).spansResume);
  EXPECT_TRUE(run.car(1).lap(2).spansResume);
  EXPECT_FALSE(run.car(1).lap(3).spansResume);
  EXPECT_TRUE(run.car(2).lap(1).spansResume);
  EXPECT_FALSE(run.car(4).lap(1).spansResume);

  // Withdrawn, the press after the resume leaves the running lap spanning it again; so does
  // a press from before the resume.
  ASSERT_TRUE(run.withdraw(2));
  pressAll(run, 2, {36320});
  EXPECT_TRUE(run.car(2).lap(1).spansResume);
  ASSERT_TRUE(run.withdraw(3));
  pressAll(run, 3, {36330});
  EXPECT_TRUE(run.car(3).lap(1).spansResume);

  // A split lap across the resume keeps the mark in both halves.
  pressAll(run, 5, {36020});
  ASSERT_TRUE(run.resume());
  pressAll(run, 5, {36420});
  ASSERT_TRUE(run.split(5));
  EXPECT_TRUE(run.car(5).lap(1).spansResume && run.car(5).lap(2).spansResume);

  // A new run starts without a resume in it.
  run.start(40000);
  pressAll(run, 1, {40000, 40060});
  EXPECT_FALSE(run.car(1).lap(1).spansResume);
  EXPECT_FALSE(RunModel().resume()) << "no run to resume";
}

TEST(RunTest, ATakenBackFinishTimesOnAndMarksTheLapsAcrossTheStop) {
  RunModel run = startedRun();
  pressAll(run, 1, {36010, 36070});  // a lap running at the finish
  pressAll(run, 2, {36012});         // a first lap running
  pressAll(run, 3, {36015, 36080});  // its last press withdrawn after the stop
  ASSERT_TRUE(run.finish(36090));
  EXPECT_FALSE(run.press(1, 36100)) << "stopped: no car key counts";
  ASSERT_TRUE(run.reopen());
  EXPECT_TRUE(run.timing());
  EXPECT_FALSE(run.finished());
  EXPECT_EQ(run.finishClock(), 0);
  EXPECT_EQ(run.startClock(), 36000) << "the run's clock has run on";
  EXPECT_FALSE(run.reopen()) << "no finish to take back";

  pressAll(run, 1, {36130, 36190});
  pressAll(run, 2, {36140});
  pressAll(run, 4, {36150, 36200});  // first pressed after the stop
  // Car 1's running lap went on from its last press: 60 seconds, across the stop.
  ASSERT_EQ(run.car(1).lapCount(), 3);
  EXPECT_EQ(run.car(1).lap(2).seconds, 60);
  EXPECT_EQ(run.car(1).lap(2).endClock, 36130);
  EXPECT_FALSE(run.car(1).lap(1).spansStop);
  EXPECT_TRUE(run.car(1).lap(2).spansStop);
  EXPECT_FALSE(run.car(1).lap(3).spansStop);
  EXPECT_FALSE(run.car(1).lap(2).spansResume);
  EXPECT_EQ(run.car(2).lap(1).seconds, 128);
  EXPECT_TRUE(run.car(2).lap(1).spansStop);
  EXPECT_FALSE(run.car(4).lap(1).spansStop);

  // Withdrawn, the press from before the stop leaves the running lap spanning it.
  ASSERT_TRUE(run.withdraw(3));
  pressAll(run, 3, {36210});
  EXPECT_EQ(run.car(3).lap(1).seconds, 195);
  EXPECT_TRUE(run.car(3).lap(1).spansStop);
  // Both halves of a split lap across the stop keep the mark.
  ASSERT_TRUE(run.split(2));
  EXPECT_TRUE(run.car(2).lap(1).spansStop && run.car(2).lap(2).spansStop);

  // Finished again, the run takes back its latest finish; a new run holds no stop.
  ASSERT_TRUE(run.finish(36300));
  ASSERT_TRUE(run.reopen());
  pressAll(run, 4, {36400});
  EXPECT_TRUE(run.car(4).lap(2).spansStop);
  run.start(40000);
  pressAll(run, 1, {40000, 40060});
  EXPECT_FALSE(run.car(1).lap(1).spansStop);
  EXPECT_FALSE(RunModel().reopen()) << "no run";
  EXPECT_FALSE(startedRun().reopen()) << "a run not finished";
}

TEST(RunTest, OperationsThatDoNotApplyChangeNothing) {
  RunModel run;
  EXPECT_FALSE(run.press(1, 100)) << "before the first start";
  EXPECT_FALSE(run.withdraw(1));
  EXPECT_FALSE(run.finish(100));
  EXPECT_FALSE(run.finished());

  run.start(36000);
  EXPECT_FALSE(run.withdraw(3)) << "no press to take back";
  pressAll(run, 3, {36000.5});
  EXPECT_FALSE(run.split(3)) << "no completed lap";
  EXPECT_FALSE(run.split(0));
  EXPECT_FALSE(run.split(9));
  ASSERT_TRUE(run.withdraw(3));
  EXPECT_FALSE(run.press(0, 36001));
  EXPECT_FALSE(run.press(9, 36001));
  EXPECT_FALSE(run.changeIdentifier(0, "Zero"));
  EXPECT_FALSE(run.changeIdentifier(9, "Nine"));
  pressAll(run, 3, lapPresses(3));

  ASSERT_TRUE(run.finish(36500));
  EXPECT_TRUE(run.finished());
  EXPECT_FALSE(run.timing());
  EXPECT_FALSE(run.press(3, 36501)) << "after the finish";
  EXPECT_FALSE(run.withdraw(3)) << "after the finish";
  EXPECT_FALSE(run.split(3)) << "after the finish";
  EXPECT_EQ(run.car(3).lapCount(), 2);
  // The finish key of a timing screen entered again finishes the same run once more.
  EXPECT_TRUE(run.finish(36600));
  EXPECT_EQ(run.finishClock(), 36600);
  EXPECT_EQ(run.car(3).lapCount(), 2);
}

TEST(RunTest, AStartEmptiesEveryCarAndKeepsTheSetUp) {
  RunModel run;
  run.chooseUnits(Units::kEnglish);
  run.changeTrackLength(0.75f);
  run.changeIdentifier(7, "Blue");
  run.start(36000);
  for (int car = 1; car <= kCars; ++car) pressAll(run, car, lapPresses(3 + car));
  run.finish(37000);

  run.start(40000);
  EXPECT_TRUE(run.timing());
  EXPECT_EQ(run.startClock(), 40000);
  EXPECT_EQ(run.finishClock(), 0);
  for (int car = 1; car <= kCars; ++car) {
    EXPECT_TRUE(run.car(car).presses().empty()) << car;
    EXPECT_EQ(run.car(car).lapCount(), 0) << car;
  }
  EXPECT_FALSE(run.withdraw(5)) << "the presses of the run before are gone";
  EXPECT_EQ(run.setUp().units, Units::kEnglish);
  EXPECT_EQ(run.setUp().trackLength, 0.75f);
  EXPECT_EQ(run.setUp().identifier(7), "Blue        ");
}

TEST(RunTest, IdentifiersAreCutOrPaddedToTwelve) {
  RunModel run;
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"", "            "},
      {"Kart 14", "Kart 14     "},
      {"Exactly12chr", "Exactly12chr"},
      {"Thirteen char", "Thirteen cha"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(run.changeIdentifier(2, c.typed));
    EXPECT_EQ(run.setUp().identifier(2), c.stored) << c.typed;
  }
  // NULs are characters like any other.
  run.changeIdentifier(8, std::string(8, '\0'));
  EXPECT_EQ(run.setUp().identifier(8), std::string(8, '\0') + "    ");
}

// Writes down every call, with what the run says at that moment.
class Recorder final : public RunObserver {
 public:
  explicit Recorder(std::string name, std::vector<std::string>& log) : name_(name), log_(log) {}
  void unitsChosen(const RunModel& run) override {
    note("units " + std::string(run.setUp().units == Units::kMetric ? "metric" : "english"));
  }
  void trackLengthChanged(const RunModel& run) override {
    note("track " + std::to_string(run.setUp().trackLength));
  }
  void identifierChanged(const RunModel& run, int car) override {
    note("name " + std::to_string(car) + " " + run.setUp().identifier(car));
  }
  void runStarted(const RunModel& run) override {
    note("start " + std::to_string(static_cast<int>(run.startClock())));
  }
  void carPressed(const RunModel& run, int car, float clock) override {
    note("press " + std::to_string(car) + " " + std::to_string(static_cast<int>(clock)) + " laps " +
         std::to_string(run.car(car).lapCount()));
  }
  void pressWithdrawn(const RunModel& run, int car, float clock) override {
    note("withdraw " + std::to_string(car) + " " + std::to_string(static_cast<int>(clock)) +
         " laps " + std::to_string(run.car(car).lapCount()));
  }
  void lapSplit(const RunModel& run, int car, float clock) override {
    note("split " + std::to_string(car) + " " + std::to_string(static_cast<int>(clock)) +
         " laps " + std::to_string(run.car(car).lapCount()));
  }
  void runResumed(const RunModel& /*run*/) override { note("resumed"); }
  void runFinished(const RunModel& run) override {
    note("finish " + std::to_string(static_cast<int>(run.finishClock())));
  }
  void runReopened(const RunModel& run, float finishClock) override {
    note("reopen " + std::to_string(static_cast<int>(finishClock)) +
         (run.timing() ? " timing" : " stopped"));
  }

 private:
  void note(const std::string& what) { log_.push_back(name_ + ": " + what); }
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(RunTest, ObserversFollowEveryOperationInTheOrderAdded) {
  std::vector<std::string> log;
  Recorder first("a", log);
  Recorder second("b", log);
  RunModel run;
  run.addObserver(first);
  run.addObserver(second);
  run.chooseUnits(Units::kEnglish);
  run.removeObserver(second);
  run.changeTrackLength(2);
  run.changeIdentifier(4, "Red");
  run.start(100);
  run.press(4, 110);
  run.press(4, 170);
  run.press(4, 230);
  run.split(4);
  run.resume();
  run.withdraw(4);
  EXPECT_FALSE(run.withdraw(5));  // told to nobody
  EXPECT_FALSE(run.split(5));     // told to nobody
  run.finish(200);
  EXPECT_FALSE(run.press(4, 210));  // told to nobody
  run.reopen();
  EXPECT_FALSE(run.reopen());  // told to nobody

  const std::vector<std::string> expected = {
      "a: units english",      "b: units english",
      "a: track 2.000000",     "a: name 4 Red         ",
      "a: start 100",          "a: press 4 110 laps 0",
      "a: press 4 170 laps 1", "a: press 4 230 laps 2",
      "a: split 4 230 laps 3", "a: resumed",
      "a: withdraw 4 230 laps 2",
      "a: finish 200",         "a: reopen 200 timing",
  };
  EXPECT_EQ(log, expected);
}

// Pit marks alternate entry and exit, stand beside the presses (which go on in the pit lane)
// and are taken back one at a time; each press remembers how many came before it.
TEST(RunTest, PitMarksAlternateBesideThePressesAndAreTakenBackOneByOne) {
  struct Observed : RunObserver {
    std::vector<std::string> log;
    void pitEntered(const RunModel&, int car, float clock) override {
      log.push_back("in " + std::to_string(car) + " " + std::to_string(clock));
    }
    void pitLeft(const RunModel&, int car, float clock) override {
      log.push_back("out " + std::to_string(car) + " " + std::to_string(clock));
    }
    void pitMarkWithdrawn(const RunModel&, int car, float clock) override {
      log.push_back("back " + std::to_string(car) + " " + std::to_string(clock));
    }
  } observed;
  RunModel run = startedRun(36000);
  run.addObserver(observed);
  EXPECT_FALSE(run.leavePit(2, 36001));  // not in the pit lane
  ASSERT_TRUE(run.press(2, 36010));
  ASSERT_TRUE(run.enterPit(2, 36060));
  EXPECT_FALSE(run.enterPit(2, 36061));  // in it already
  EXPECT_TRUE(run.car(2).inPit());
  EXPECT_EQ(run.car(2).pitEntryClock(), 36060.0f);
  ASSERT_TRUE(run.press(2, 36070));  // the line crossed in the pit lane
  ASSERT_TRUE(run.leavePit(2, 36100));
  EXPECT_FALSE(run.car(2).inPit());
  EXPECT_EQ(run.car(2).pitEntryClock(), 0.0f);
  ASSERT_TRUE(run.press(2, 36130));
  const Car& car = run.car(2);
  EXPECT_EQ(car.pitMarks(), (std::vector<float>{36060, 36100}));
  EXPECT_EQ(car.stops(), 1);
  ASSERT_EQ(car.presses().size(), 3u);
  EXPECT_EQ(car.presses()[0].pitMarks, 0);
  EXPECT_EQ(car.presses()[1].pitMarks, 1);
  EXPECT_EQ(car.presses()[2].pitMarks, 2);
  EXPECT_EQ(car.lapCount(), 2);  // the pit marks make no lap

  // The exit taken back: in the pit lane again since the entry, and the press after the exit
  // no longer counts it.
  ASSERT_TRUE(run.withdrawPitMark(2));
  EXPECT_TRUE(car.inPit());
  EXPECT_EQ(car.pitEntryClock(), 36060.0f);
  EXPECT_EQ(car.presses()[2].pitMarks, 1);
  EXPECT_EQ(car.presses()[1].pitMarks, 1);
  ASSERT_TRUE(run.withdrawPitMark(2));
  EXPECT_FALSE(car.inPit());
  EXPECT_EQ(car.stops(), 0);
  for (const Press& press : car.presses()) EXPECT_EQ(press.pitMarks, 0);
  EXPECT_FALSE(run.withdrawPitMark(2));  // none left
  EXPECT_FALSE(run.withdrawPitMark(9));
  EXPECT_FALSE(run.enterPit(0, 36200));

  // A car never pressed may stand in the pit lane (a start from the pits); the finish ends
  // the marking, and a new start empties them.
  ASSERT_TRUE(run.enterPit(5, 36200));
  ASSERT_TRUE(run.finish(36300));
  EXPECT_FALSE(run.leavePit(5, 36310));
  EXPECT_FALSE(run.withdrawPitMark(5));
  EXPECT_TRUE(run.car(5).inPit());
  run.start(37000);
  EXPECT_TRUE(run.car(5).pitMarks().empty());
  EXPECT_FALSE(run.car(5).inPit());

  EXPECT_EQ(observed.log,
            (std::vector<std::string>{"in 2 36060.000000", "out 2 36100.000000",
                                      "back 2 36100.000000", "back 2 36060.000000",
                                      "in 5 36200.000000"}));
}

}  // namespace
}  // namespace korvelin::run

namespace korvelin::run {
namespace {

TEST(SinceStart, TheDayIsTheOneNearestTheLatestEvent) {
  struct Case {
    const char* what;
    float clock;
    Hundredths near;
    Hundredths expected;
  };
  // F9 at 10:00:00; a day is 8,640,000 hundredths.
  const std::vector<Case> cases = {
      {"just after F9", 36000.5f, 0, 50},
      {"across midnight", 30.0f, 5039000, 5043000},
      {"a day and a second after F9", 36001.0f, 8639900, 8640100},
      {"a day after F9 to the hundredth", 36000.0f, 8639999, 8640000},
      {"a little before the latest, a day on", 35999.5f, 8640100, 8639950},
      {"the same hundredth as the latest", 36012.5f, 17281250, 17281250},
      {"never before F9", 35999.5f, 0, 8639950},
      {"half a day from the latest: the later day", 36000.0f, 4320000, 8640000},
      {"two days and an hour", 39600.0f, 17640000, 17640000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sinceStartNear(c.clock, 36000.0f, c.near), c.expected) << c.what;
  }
}

TEST(SinceStart, TheModelCountsEachOperationOnPastADay) {
  RunModel run;
  run.start(36000);
  // A crossing at least every 12 hours keeps the day known: car 2's 12 hours and a minute
  // after F9, car 1's last a day and 20 s after it.
  ASSERT_TRUE(run.press(1, 36010));
  ASSERT_TRUE(run.press(2, 36000 + 12 * 3600 + 60 - 86400));
  ASSERT_TRUE(run.press(1, 36020));
  EXPECT_EQ(run.car(1).presses().back().sinceStart, 8642000);
  EXPECT_EQ(run.car(1).lap(1).endSinceStart, 8642000);
  // A clock set back half a second leaves the pit mark in the same day, before the press.
  ASSERT_TRUE(run.enterPit(3, 36019.5f));
  EXPECT_EQ(run.car(3).pitMarksSinceStart().back(), 8641950);
  EXPECT_EQ(run.latestSinceStart(), 8642000);
  // Car 1's lap from a day and 20 s to a day and 60 s split: its midpoint a day and 40 s on.
  ASSERT_TRUE(run.press(1, 36060));
  ASSERT_TRUE(run.split(1));
  EXPECT_EQ(run.car(1).presses()[2].sinceStart, 8644000);
  EXPECT_EQ(run.car(1).lap(2).endSinceStart, 8644000);
  EXPECT_EQ(run.car(1).lap(3).endSinceStart, 8646000);
  ASSERT_TRUE(run.withdrawPitMark(3));
  ASSERT_TRUE(run.withdraw(1));
  // Car 1's press a day and 60 s on withdrawn: the latest is the midpoint.
  EXPECT_EQ(run.latestSinceStart(), 8644000);
  ASSERT_TRUE(run.finish(36070));
  EXPECT_EQ(run.finishSinceStart(), 8647000);
  // The finish taken back, a press after it stays a day on.
  ASSERT_TRUE(run.reopen());
  EXPECT_EQ(run.finishSinceStart(), 0);
  ASSERT_TRUE(run.press(4, 36080));
  EXPECT_EQ(run.car(4).presses().back().sinceStart, 8648000);
}

}  // namespace
}  // namespace korvelin::run
