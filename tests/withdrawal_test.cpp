// Correcting a mis-press during a run: every scenario is played twice over the scripted terminal
// and clock, once with the wrong press and its withdrawal and once as if the press had never
// been made, and the two runs must agree in the screen, the run model, the report and the
// rescue report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "report/report.hpp"
#include "report/rescue.hpp"
#include "run/run.hpp"
#include "support/expected_run.hpp"
#include "support/memory_file_system.hpp"
#include "support/scripted_terminal.hpp"
#include "timing/lap_timing.hpp"

namespace korvelin {
namespace {

using console::charKey;
using console::extendedKey;
using console::functionKey;
using console::Key;
namespace scan = console::scan;

constexpr double kTen = 36000;  // 10:00:00
const Key kDelete = extendedKey(scan::Delete);
const Key kInsert = extendedKey(scan::Insert);

// One keystroke of a scenario; a correction is left out of the run without the mis-press, a
// missed crossing is pressed only there.
struct Step {
  double at;  // seconds after the start key
  Key key;
  bool correction = false;
  bool missed = false;
};

// A step of the mis-press itself or of its withdrawal or split.
Step fix(double at, Key key) { return {at, key, true}; }
// The press of a crossing that the operator missed and put back with Insert.
Step missed(double at, int car) { return {at, functionKey(car), false, true}; }

// Presses of car's key from first on, one every lap seconds and a little.
std::vector<Step> laps(int car, int presses, double first, double lap = 61.25) {
  std::vector<Step> steps;
  for (int i = 0; i < presses; ++i) {
    steps.push_back({first + i * lap + (i % 5) * 0.125, functionKey(car)});
  }
  return steps;
}

std::vector<Step> joined(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  std::stable_sort(all.begin(), all.end(),
                   [](const Step& a, const Step& b) { return a.at < b.at; });
  return all;
}

// Lap timing over its own scripted terminal and clock, from the identifier screen's key 9 and
// the start key on.
class TimedRun {
 public:
  TimedRun(double start, const std::vector<Step>& steps, bool withCorrections)
      : start_(start), clock_(start) {
    run_.chooseUnits(run::Units::kEnglish);
    run_.changeTrackLength(0.75f);
    console_.setColours(15, 0);
    terminal_.at(start + 1).type("9").at(start + 10).press(functionKey(9));
    for (const Step& step : steps) {
      // Without its keystroke a correction's moment stays: the scripted clock stops at every
      // moment of the script, and so both runs refresh at the very same clock values.
      terminal_.at(start + 10 + step.at);
      if (withCorrections ? !step.missed : !step.correction) terminal_.press(step.key);
    }
  }

  // Runs on until the clock reaches seconds after the start key and the program waits again.
  void until(double seconds) {
    terminal_.at(start_ + 10 + seconds);
    try {
      if (started_) {
        timing_.refreshLoop();
      } else {
        started_ = true;
        timing_.runLapTiming();
      }
      finished_ = true;
    } catch (const console::ScriptEnded&) {
    }
  }
  void finish(double seconds) {
    terminal_.at(start_ + 10 + seconds).press(functionKey(10));
    until(seconds + 1);
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> all;
    for (int r = 1; r <= console::Screen::kRows; ++r) all.push_back(console_.screen().rowText(r));
    return all;
  }
  // What the keyboard queue holds for the main menu.
  std::vector<std::string> queued() {
    std::vector<std::string> keys;
    for (std::string key = console_.readKey(); !key.empty(); key = console_.readKey()) {
      keys.push_back(key);
    }
    return keys;
  }
  const run::RunModel& model() const { return run_; }
  run::RunModel& model() { return run_; }
  bool finished() const { return finished_; }

 private:
  double start_;
  console::ScriptedClock clock_;
  console::ScriptedTerminal terminal_{clock_};
  console::Console console_{terminal_, clock_};
  run::RunModel run_;
  timing::LapTiming timing_{console_, run_};
  bool started_ = false;
  bool finished_ = false;
};

void expectSameRun(const run::RunModel& got, const run::RunModel& want) {
  for (int n = 1; n <= run::kCars; ++n) {
    EXPECT_EQ(got.setUp().identifier(n), want.setUp().identifier(n));
  }
  expected::expectSameCars(got, want);
  EXPECT_EQ(got.startClock(), want.startClock());
  EXPECT_EQ(got.finished(), want.finished());
  EXPECT_EQ(got.finishClock(), want.finishClock());
}

// The rescue report of the run as it stands.
std::string rescueText(const run::RunModel& run) {
  system::MemoryFileSystem files;
  std::string path;
  std::string error;
  EXPECT_TRUE(report::writeRescueReport(files, run, 1'800'000'000, &path, &error)) << error;
  return path.empty() ? "" : files.files[path];
}

struct Scenario {
  const char* what;
  std::vector<Step> steps;
  double withdrawnAt;  // the last correction, after which both runs are compared at once
  double start = kTen;
};

// Plays the scenario with and without its corrections and compares the two runs right after
// the last correction, a few seconds later, and after the finish key.
void expectSameAsWithoutTheMisPress(const Scenario& s) {
  SCOPED_TRACE(s.what);
  TimedRun with(s.start, s.steps, true);
  TimedRun without(s.start, s.steps, false);
  for (double moment : {s.withdrawnAt, s.withdrawnAt + 3.5}) {
    SCOPED_TRACE("at " + std::to_string(moment));
    with.until(moment);
    without.until(moment);
    EXPECT_EQ(with.rows(), without.rows());
    expectSameRun(with.model(), without.model());
    EXPECT_EQ(rescueText(with.model()), rescueText(without.model()));
  }
  with.finish(s.withdrawnAt + 5);
  without.finish(s.withdrawnAt + 5);
  ASSERT_TRUE(with.finished() && without.finished());
  expectSameRun(with.model(), without.model());
  for (float length : {0.75f, 1.2f}) {
    with.model().changeTrackLength(length);
    without.model().changeTrackLength(length);
    EXPECT_EQ(report::reportText(with.model()), report::reportText(without.model()));
  }
  EXPECT_EQ(with.queued(), without.queued());
}

TEST(WithdrawalScenario, EachCaseIsAsIfThePressHadNeverBeenMade) {
  const double midnight = 86400;
  const Scenario scenarios[] = {
      // F3 for F2: car 3 has only the wrong press, car 2 gets its press afterwards.
      {"one press",
       joined(
           {laps(2, 3, 5), {fix(10.5, functionKey(3)), fix(12, kDelete), fix(13, functionKey(3))}}),
       13},
      {"three laps of car 1 and one too many",
       joined({laps(1, 4, 5),
               {fix(200, functionKey(1)), fix(201.5, kDelete), fix(203, functionKey(1))}}),
       203},
      {"a pit-entry press through the Ctrl form",
       joined({laps(6, 5, 5),
               {fix(200.5, functionKey(6)), fix(202, kDelete),
                fix(203, extendedKey(scan::CtrlF1 + 5))}}),
       203},
      {"an upper column that has scrolled",
       joined({laps(2, 13, 5),
               laps(3, 4, 7),
               {fix(760, functionKey(2)), fix(762, kDelete), fix(763, functionKey(2))}}),
       763},
      {"a lower column that has scrolled",
       joined({laps(7, 12, 5),
               {fix(700, functionKey(7)), fix(701, kDelete), fix(702, functionKey(7))}}),
       702},
      {"the lap that filled the column",
       joined({laps(4, 9, 5),
               {fix(500, functionKey(4)), fix(501, kDelete), fix(502, functionKey(4))}}),
       502},
      // Nine laps fill an upper column and ten a lower one: the column stands scrolled.
      {"a withdrawal that leaves an upper column exactly full",
       joined({laps(3, 10, 5),
               {fix(700, functionKey(3)), fix(701, kDelete), fix(702, functionKey(3))}}),
       702},
      {"a withdrawal that leaves a lower column exactly full",
       joined({laps(8, 11, 5),
               {fix(760, functionKey(8)), fix(761, kDelete), fix(762, functionKey(8))}}),
       762},
      {"two withdrawals in a row",
       joined({laps(5, 4, 5),
               {fix(190, functionKey(5)), fix(191, functionKey(5)), fix(192, kDelete),
                fix(193, functionKey(5)), fix(194, kDelete), fix(195, functionKey(5))}}),
       195},
      {"every press of a car",
       {fix(5, functionKey(8)), fix(66, functionKey(8)), fix(70, kDelete), fix(71, functionKey(8)),
        fix(72, kDelete), fix(73, functionKey(8))},
       73},
      {"a car without a press",
       joined({laps(1, 2, 5), {fix(20, kDelete), fix(21, functionKey(4))}}), 21},
      {"within the same second as a refresh",
       joined({laps(2, 3, 5),
               {fix(140.5, functionKey(2)), fix(141.25, kDelete), fix(141.75, functionKey(2))}}),
       141.75},
      // Started at 23:58: car 3's second lap spans midnight, the mis-press comes after it.
      {"across midnight",
       joined({laps(3, 4, 5),
               {fix(190, functionKey(3)), fix(191, kDelete), fix(192, functionKey(3))}}),
       192, midnight - 120},
      {"the lap across midnight itself",
       joined({laps(3, 2, 5),
               {fix(127.75, functionKey(3)), fix(128, kDelete), fix(129, functionKey(3))}}),
       129, midnight - 120},
      {"past the 200 laps of the log",
       joined({laps(4, 206, 5, 4.5),
               {fix(940, functionKey(4)), fix(941, kDelete), fix(942, functionKey(4))}}),
       942},
  };
  for (const Scenario& s : scenarios) expectSameAsWithoutTheMisPress(s);
}

TEST(WithdrawalScenario, ACarKeyAfterTheWindowMarksALap) {
  // The Delete is the only difference: 3.01 seconds later the car key is an ordinary press.
  expectSameAsWithoutTheMisPress(
      {"3.01 seconds", joined({laps(2, 3, 5), {fix(140, kDelete), {143.01, functionKey(2)}}}),
       143.01});
  TimedRun late(kTen, joined({laps(2, 3, 5), {{140, kDelete}, {143.01, functionKey(2)}}}), true);
  late.until(144);
  EXPECT_EQ(late.model().car(2).lapCount(), 3);

  TimedRun inTime(kTen, joined({laps(2, 3, 5), {{140, kDelete}, {143, functionKey(2)}}}), true);
  inTime.until(144);
  EXPECT_EQ(inTime.model().car(2).lapCount(), 1);
}

TEST(WithdrawalScenario, DeleteThenAnotherKeyDoesNothingAndTheKeyActsAsUsual) {
  // F9 is off during a run: an ordinary keystroke that waits for the main menu, as without the
  // Delete. F10 ends timing. A letter waits for the menu too; the Delete typed during the run
  // never reaches it.
  expectSameAsWithoutTheMisPress(
      {"Delete then F9", joined({laps(1, 3, 5), {fix(130, kDelete), {131, functionKey(9)}}}), 131});
  expectSameAsWithoutTheMisPress(
      {"Delete then a letter and F1",
       joined({laps(1, 3, 5), {fix(130, kDelete), {130.5, charKey('x')}, {131, functionKey(1)}}}),
       131});
  expectSameAsWithoutTheMisPress(
      {"Delete alone", joined({laps(1, 3, 5), {fix(30, kDelete), fix(100, kDelete)}}), 131});

  TimedRun run(kTen, joined({laps(1, 3, 5), {{130, kDelete}, {131, functionKey(10)}}}), true);
  run.until(140);
  EXPECT_TRUE(run.finished());
  EXPECT_EQ(run.model().largestLapCount(), 2);
  EXPECT_EQ(run.queued(), std::vector<std::string>{});
}

TEST(WithdrawalScenario, DeleteBeforeTheStartKeyIsAnOrdinaryKeystroke) {
  // On the timing screen before F9 it waits in the queue and reaches the main menu.
  TimedRun run(kTen, {{-1, kDelete}, {20, functionKey(10)}}, true);
  run.until(25);
  EXPECT_TRUE(run.finished());
  EXPECT_EQ(run.queued(), (std::vector<std::string>{std::string{'\0', 'S'}}));
}

// The presses, then a lap of two after the last of them, split with Insert and car's key (or
// another form of it) at split: in the run without the corrections the crossing at the
// midpoint was pressed.
std::vector<Step> missedCrossing(int car, std::vector<Step> presses, double split, Key key = {}) {
  if (key == Key{}) key = functionKey(car);
  const double last = presses.back().at;
  presses.push_back(missed(last + 61.25, car));
  presses.push_back({last + 122.5, functionKey(car)});
  presses.push_back(fix(split, kInsert));
  presses.push_back(fix(split + 1, key));
  return presses;
}

TEST(SplitScenario, EachCaseIsAsIfTheMissedCrossingHadBeenPressed) {
  const double midnight = 86400;
  const Scenario scenarios[] = {
      {"a car with one lap", missedCrossing(2, {{5, functionKey(2)}}, 130), 131},
      // Laps 1 to 7 and the lap of two: split, it fills the column, which scrolls.
      {"the split that fills an upper column", missedCrossing(3, laps(3, 8, 5), 560), 561},
      {"an upper column full before the split", missedCrossing(3, laps(3, 9, 5), 620), 621},
      {"a lower column that has scrolled", joined({laps(2, 3, 7), missedCrossing(6, laps(6, 13, 5), 866)}),
       867},
      {"a lower-group car through the Alt form",
       missedCrossing(7, laps(7, 4, 5), 315, extendedKey(scan::AltF1 + 6)), 316},
      // The withdrawal takes back the press that ended the split lap, in both runs.
      {"a withdrawal after a split",
       joined({missedCrossing(1, laps(1, 4, 5), 315), {{317, kDelete}, {318, functionKey(1)}}}),
       318},
      // A lap of eight split three times: each split halves the last lap.
      {"three splits in a row",
       joined({laps(5, 2, 5),
               {missed(127.375, 5), missed(157.875, 5), missed(173.125, 5),
                {188.375, functionKey(5)}, fix(190, kInsert), fix(191, functionKey(5)),
                fix(192, kInsert), fix(193, functionKey(5)), fix(194, kInsert),
                fix(195, functionKey(5))}}),
       195},
      // Started at 23:58: the lap runs from 23:59:00 to 00:01:20, its midpoint after midnight.
      {"a lap across midnight",
       {{50, functionKey(4)}, missed(120, 4), {190, functionKey(4)}, fix(192, kInsert),
        fix(193, functionKey(4))},
       193, midnight - 120},
      {"a car without a completed lap",
       joined({laps(2, 2, 5), {{30, functionKey(8)}, fix(40, kInsert), fix(41, functionKey(8))}}),
       41},
      {"Insert alone", joined({laps(1, 3, 5), {fix(30, kInsert), fix(100, kInsert)}}), 131},
  };
  for (const Scenario& s : scenarios) expectSameAsWithoutTheMisPress(s);
}

TEST(SplitScenario, InsertThenAnotherKeyDoesNothingAndTheKeyActsAsUsual) {
  expectSameAsWithoutTheMisPress(
      {"Insert then F9", joined({laps(1, 3, 5), {fix(130, kInsert), {131, functionKey(9)}}}), 131});
  expectSameAsWithoutTheMisPress(
      {"3.01 seconds", joined({laps(2, 3, 5), {fix(140, kInsert), {143.01, functionKey(2)}}}),
       143.01});
  // Before the start key Insert waits in the queue for the main menu; during the run it never
  // reaches it.
  TimedRun run(kTen, {{-1, kInsert}, {20, functionKey(1)}, {30, kInsert}, {40, functionKey(10)}},
               true);
  run.until(45);
  EXPECT_TRUE(run.finished());
  EXPECT_EQ(run.queued(), (std::vector<std::string>{std::string{'\0', 'R'}}));
}

TEST(SplitScenario, RowTwoSaysWhatTheNextCarKeyWillDo) {
  const std::vector<Step> steps =
      joined({laps(1, 3, 5),
              {{140, kDelete}, {141, functionKey(1)}, {150, kInsert}, {160, kDelete},
               {161, kInsert}, {162.5, functionKey(1)}}});
  const std::string withdraw = "Delete: the next car key takes back that car's last press";
  const std::string split = "Insert: the next car key splits that car's last lap in two";
  const std::string blank(80, ' ');
  const struct {
    double moment;
    std::string row2;
    const char* what;
  } cases[] = {
      {139.5, blank, "before Delete"},
      {140.5, withdraw + std::string(80 - withdraw.size(), ' '), "Delete waits"},
      {141.5, blank, "the key came"},
      {152, split + std::string(80 - split.size(), ' '), "Insert waits"},
      {153, split + std::string(80 - split.size(), ' '), "three seconds are not over"},
      {153.02, blank, "the three seconds ended"},
      {160.5, withdraw + std::string(80 - withdraw.size(), ' '), "Delete again"},
      {161.5, split + std::string(80 - split.size(), ' '), "the latest key counts"},
      {163, blank, "its key came"},
  };
  for (const auto& c : cases) {
    // The run up to the moment, and on until it waits then.
    std::vector<Step> before;
    for (const Step& step : steps) {
      if (step.at <= c.moment) before.push_back(step);
    }
    TimedRun run(kTen, before, true);
    run.until(c.moment);
    EXPECT_EQ(run.rows()[1], c.row2) << c.what;
    if (c.moment == 163) {
      EXPECT_EQ(run.model().car(1).lapCount(), 2) << "withdrawn, then split";
      EXPECT_TRUE(run.model().car(1).lap(2).split);
    }
  }
}

TEST(SplitScenario, RowTwosNoticeEndsAcrossMidnight) {
  // Started at 23:58: Insert at 23:59:58.5, its time ends at 00:00:01.5 of the next day; the
  // loop waits across midnight with the notice up, and takes it down once the time is over.
  const double start = 86400 - 120;
  const std::string split = "Insert: the next car key splits that car's last lap in two";
  for (const auto& [moment, shown] : {std::pair{109.5, true}, {111.5, true}, {111.52, false}}) {
    TimedRun run(start, joined({laps(5, 2, 5), {{108.5, kInsert}}}), true);
    run.until(moment);
    EXPECT_EQ(run.rows()[1], shown ? split + std::string(80 - split.size(), ' ')
                                   : std::string(80, ' '))
        << moment;
  }
}

}  // namespace
}  // namespace korvelin
