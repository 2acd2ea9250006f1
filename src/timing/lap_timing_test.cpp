#include "timing/lap_timing.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "figures/time_text.hpp"
#include "frame/main_screens.hpp"
#include "support/expected_screen.hpp"
#include "support/scripted_terminal.hpp"
#include "timing/timing_layout.hpp"

namespace korvelin::timing {
namespace {

using console::charKey;
using console::extendedKey;
using console::functionKey;
using console::Screen;
using figures::lapLine;
using figures::lapLineText;
using figures::timeText;
namespace scan = console::scan;

constexpr double kTen = 36000;  // 10:00:00, where most scenarios begin
const std::string kNul8(8, '\0');

/// Thrown by the guarded clock when the program reads the clock over and over without waiting.
struct SpinDetected : std::runtime_error {
  SpinDetected() : std::runtime_error("the clock was read again and again without a wait") {}
};

// A scripted clock that fails a scenario in which the program reads the clock again and again
// while the clock stands still: only a wait moves a scripted clock on, so that is a program
// that would spin on a real machine.
class GuardedClock : public console::ScriptedClock {
 public:
  using ScriptedClock::ScriptedClock;
  float clockSeconds() override {
    if (now() != seen_) {
      seen_ = now();
      reads_ = 0;
    }
    if (++reads_ > 5000) throw SpinDetected{};
    return ScriptedClock::clockSeconds();
  }

 private:
  double seen_ = -1;
  int reads_ = 0;
};

using expected::identifierScreen;
using expected::legendText;
using expected::timingScreen;
using expected::trimmed;

class LapTimingTest : public ::testing::Test {
 protected:
  LapTimingTest() { console_.setColours(15, 0); }

  // Runs lap timing until it returns (false) or the script runs out (true).
  bool run() {
    try {
      timing_.runLapTiming();
      return false;
    } catch (const console::ScriptEnded&) {
      return true;
    }
  }

  // Goes on with the refresh loop after a scenario stopped in its wait; true if the script
  // ran out again.
  bool resume() {
    try {
      timing_.refreshLoop();
      return false;
    } catch (const console::ScriptEnded&) {
      return true;
    }
  }

  console::ScriptedTerminal& script() { return terminal_; }

  std::string row(int r) const { return trimmed(console_.screen().rowText(r)); }
  std::vector<std::string> rows() const {
    std::vector<std::string> all;
    for (int r = 1; r <= Screen::kRows; ++r) all.push_back(row(r));
    return all;
  }

  std::array<std::string, 10> labels() const {
    std::array<std::string, 10> all;
    for (int key = 1; key <= 10; ++key) all[key - 1] = console_.screen().keyLabel(key);
    return all;
  }

  void nameCars() {
    const char* names[8] = {"Alpha Romeo1", "Bravo",   "Charlie",   "Delta Force",
                            "Echo",         "Foxtrot", "Golf Club", "Hotel"};
    for (int car = 1; car <= 8; ++car) {
      run_.changeIdentifier(car, names[car - 1]);
    }
  }
  static std::array<std::string, 8> cutNames() {
    return {"Alpha Ro", "Bravo   ", "Charlie ", "Delta Fo",
            "Echo    ", "Foxtrot ", "Golf Clu", "Hotel   "};
  }

  GuardedClock clock_{kTen};
  console::ScriptedTerminal terminal_{clock_};
  console::Console console_{terminal_, clock_};
  run::RunModel run_;
  LapTiming timing_{console_, run_};
};

// The identifier screen.

TEST_F(LapTimingTest, IdentifierScreenAtFirstVisitIgnoresEveryKeyButOneToNine) {
  script()
      .at(kTen + 1)
      .type("0aZ!")
      .press(charKey(27))
      .press(extendedKey(scan::Up))
      .press(extendedKey(scan::Left, true))
      .press(functionKey(1))  // no label yet: an extended key like any other
      .press(functionKey(11));
  ASSERT_TRUE(run());

  // Identifiers never entered are 12 NUL characters, which the terminal shows as blanks.
  std::array<std::string, 8> names;
  names.fill(std::string(12, '\0'));
  EXPECT_EQ(rows(), identifierScreen(names).trimmedRows());
  EXPECT_EQ(console_.screen().cell(4, 14).ch, 0);
  EXPECT_EQ(console_.screen().cell(7, 64).ch, 0);
  EXPECT_EQ(script().remaining(), 0u);
  EXPECT_EQ(terminal_.bells(), 0);
}

TEST_F(LapTimingTest, IdentifierEntriesAreCutOrPaddedToTwelve) {
  script().at(kTen + 1).type("1").type("AB");
  ASSERT_TRUE(run());
  EXPECT_EQ(row(10), "  Car One Identifier =? AB");

  script()
      .at(kTen + 2)
      .type("1")
      .line("ABCDEFGHIJKLMNO")
      .type("5")
      .line("")
      .type("3")
      .line("Red")
      .type("3")
      .line("Green Machine");
  ASSERT_TRUE(run());
  std::array<std::string, 8> names;
  names.fill(std::string(12, '\0'));
  names[0] = "ABCDEFGHIJKL";
  names[2] = "Green Machin";
  names[4] = std::string(12, ' ');
  EXPECT_EQ(rows(), identifierScreen(names).trimmedRows());
  EXPECT_EQ(run_.setUp().identifier(1), "ABCDEFGHIJKL");
  EXPECT_EQ(run_.setUp().identifier(5), std::string(12, ' '));

  // After the timing screen every identifier keeps its first 8 characters and 4 blanks.
  script().type("9").at(kTen + 5).press(functionKey(10));
  ASSERT_FALSE(run());
  script().at(kTen + 10);
  ASSERT_TRUE(run());
  names = {"ABCDEFGH    ",       kNul8 + "    ", "Green Ma    ", kNul8 + "    ",
           std::string(12, ' '), kNul8 + "    ", kNul8 + "    ", kNul8 + "    "};
  EXPECT_EQ(rows(), identifierScreen(names).trimmedRows());
}

TEST_F(LapTimingTest, LabelledKeyOnIdentifierScreenTypesItsLabel) {
  script().at(kTen + 1).type("1").line("XY3Q").type("9").at(kTen + 2).press(functionKey(10));
  ASSERT_FALSE(run());
  EXPECT_EQ(console_.screen().keyLabel(1), "XY3Q        ");

  // X and Y are dropped, 3 opens the prompt of car 3 and the rest of the label is typed there.
  script().at(kTen + 10).press(functionKey(1)).press(charKey(13));
  ASSERT_TRUE(run());
  EXPECT_EQ(run_.setUp().identifier(3), "Q           ");
  EXPECT_EQ(run_.setUp().identifier(1), "XY3Q        ");
}

// The timing screen.

TEST_F(LapTimingTest, TimingScreenSetUp) {
  nameCars();
  script().at(kTen + 1).type("9");
  ASSERT_TRUE(run());

  const auto names = cutNames();
  EXPECT_EQ(rows(), timingScreen(names, legendText(labels())).trimmedRows());
  for (int car = 1; car <= 8; ++car) {
    EXPECT_EQ(run_.setUp().identifier(car), names[car - 1] + "    ");
    EXPECT_EQ(console_.screen().keyLabel(car), names[car - 1] + "    ");
  }
  EXPECT_EQ(console_.screen().keyLabel(9), "Initize");
  EXPECT_EQ(console_.screen().keyLabel(10), "Quit");
  EXPECT_EQ(row(25),
            "1Alpha  2Bravo  3Charli 4Delta  5Echo   6Foxtro 7Golf C 8Hotel  "
            "9Initiz 10Quit");
  EXPECT_EQ(console_.screen().cell(25, 2).attr, Screen::kLegendAttr);
  // Only the start and finish keys act, and the passes leave them armed, not held.
  for (int key = 1; key <= 8; ++key) EXPECT_FALSE(console_.isArmed(key)) << key;
  EXPECT_TRUE(console_.isArmed(9) && !console_.isHeld(9));
  EXPECT_TRUE(console_.isArmed(10) && !console_.isHeld(10));
}

TEST_F(LapTimingTest, FirstLapAfterStartKey) {
  nameCars();
  script()
      .at(kTen + 1)
      .type("9")
      .at(kTen + 10)
      .press(functionKey(9))
      .at(kTen + 20.25)
      .press(functionKey(1));
  ASSERT_TRUE(run());
  // The running lap appears at the first pass after the first press.
  EXPECT_EQ(row(4), "      0:00.000");
  EXPECT_EQ(run_.car(1).runningLapStart(), static_cast<float>(kTen + 20.25));
  EXPECT_EQ(run_.car(1).lapCount(), 0);

  script().at(kTen + 90.75).press(functionKey(1)).at(kTen + 91.5);
  ASSERT_TRUE(resume());

  std::array<std::string, 10> legend = labels();
  EXPECT_EQ(legend[8], "");  // F9 has lost its label
  expected::ExpectedScreen e = timingScreen(cutNames(), legendText(legend));
  e.put(4, 1, "  1   1:10.500");
  e.put(5, 6, " 0:00.000");
  e.put(24, 18, " 1:21.");
  EXPECT_EQ(rows(), e.trimmedRows());
  EXPECT_EQ(row(25),
            "1Alpha  2Bravo  3Charli 4Delta  5Echo   6Foxtro 7Golf C 8Hotel  9"
            "       10Quit");
  EXPECT_EQ(console_.screen().cell(25, 66).attr, console_.screen().currentAttr());

  const run::Car& car = run_.car(1);
  ASSERT_EQ(car.lapCount(), 1);
  EXPECT_EQ(car.lap(1).seconds, 70.5f);
  EXPECT_EQ(car.lap(1).endClock, static_cast<float>(kTen + 90.75));
  EXPECT_EQ(lapLine(car, 1), "  1   1:10.500 ");
  EXPECT_EQ(car.runningLapStart(), static_cast<float>(kTen + 90.75));
  EXPECT_FALSE(console_.isArmed(9));
  for (int key = 1; key <= 8; ++key) EXPECT_TRUE(console_.isArmed(key)) << key;
}

TEST_F(LapTimingTest, FullColumnsScroll) {
  script().at(kTen + 1).type("9").at(kTen + 10).press(functionKey(9));
  // Cars 2 and 7 cross the line together; lap n takes 60 + n / 4 seconds.
  double t = kTen + 20;
  std::vector<std::string> laps{""};
  for (int lap = 0; lap <= 9; ++lap) {
    if (lap > 0) {
      t += 60 + lap * 0.25;
      laps.push_back(timeText(static_cast<float>(60 + lap * 0.25), 3));
    }
    script().at(t).press(functionKey(2)).press(functionKey(7));
    if (lap == 9) break;
  }
  script().at(t + 2.5);
  ASSERT_TRUE(run());

  // Car 2 scrolled with its 9th lap: rows 11 up to 4 hold laps 9 down to 2.
  for (int r = 4; r <= 11; ++r) {
    EXPECT_EQ(console_.screen().rowText(r).substr(17, 15), lapLineText(r - 2, laps[r - 2]))
        << "row " << r;
  }
  // The laps end a quarter past a second, so the running laps show one whole second here.
  EXPECT_EQ(console_.screen().rowText(12).substr(17, 15), "      0:01.000 ");
  // Car 7 has room for a 9th lap in the lower group: rows 14 to 22, running lap on 23.
  for (int r = 14; r <= 22; ++r) {
    EXPECT_EQ(console_.screen().rowText(r).substr(35, 15), lapLineText(r - 13, laps[r - 13]))
        << "row " << r;
  }
  EXPECT_EQ(console_.screen().rowText(23).substr(35, 15), "      0:01.000 ");

  t += 70;
  script().at(t).press(functionKey(7)).at(t + 1.5);
  ASSERT_TRUE(resume());
  // Car 7 scrolled with its 10th lap: rows 22 up to 14 hold laps 10 down to 2.
  laps.push_back(timeText(70, 3));
  for (int r = 14; r <= 22; ++r) {
    EXPECT_EQ(console_.screen().rowText(r).substr(35, 15), lapLineText(r - 12, laps[r - 12]))
        << "row " << r;
  }
  EXPECT_EQ(console_.screen().rowText(23).substr(35, 15), "      0:00.000 ");
  EXPECT_EQ(run_.car(7).lapCount(), 10);
}

TEST_F(LapTimingTest, TwoLapsInOneSecondWhileTheColumnIsFull) {
  script().at(kTen + 1).type("9").at(kTen + 10).press(functionKey(9));
  for (int press = 0; press <= 9; ++press)
    script().at(kTen + 20 + 30 * press).press(functionKey(1));
  const double full = kTen + 20 + 30 * 9;  // the 9th lap ends here
  script().at(full + 2.2).at(full + 2.4).press(functionKey(1)).at(full + 2.7).press(functionKey(1));
  ASSERT_TRUE(run());

  // Both laps ended before the column was refreshed again: the second one stands on row 12.
  EXPECT_EQ(run_.car(1).lapCount(), 11);
  EXPECT_EQ(row(12), " 11   0:00.300");

  script().at(full + 3.5);
  ASSERT_TRUE(resume());
  // The clock holds 1/256 of a second here: the 2.4-second lap is 2.3984375 seconds.
  const float tenth = static_cast<float>(full + 2.4) - static_cast<float>(full);
  const float eleventh = static_cast<float>(full + 2.7) - static_cast<float>(full + 2.4);
  for (int r = 4; r <= 11; ++r) {
    const int lap = r;
    const float seconds = lap <= 9 ? 30 : lap == 10 ? tenth : eleventh;
    EXPECT_EQ(row(r), trimmed(lapLineText(lap, timeText(seconds, 3))))
        << "row " << r;
  }
  EXPECT_EQ(row(10), " 10   0:02.398");
  EXPECT_EQ(row(11), " 11   0:00.300");
  EXPECT_EQ(row(12), "      0:00.000");
}

TEST_F(LapTimingTest, ElapsedTimeOfOneHour) {
  script().at(kTen + 1).type("9").at(kTen + 10).press(functionKey(9));
  script().at(kTen + 10 + 307.5);
  ASSERT_TRUE(run());
  EXPECT_EQ(row(24), "  ELAPSED TIME =  5:07.");
  script().at(kTen + 10 + 3600.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(24), "  ELAPSED TIME = 60:00.");
}

// The elapsed time counts whole seconds since the start key, cut down: with the start key 0.3 s
// into a second, the next second shows 0.7 s gone as 0:00, the one after 1.7 s as 0:01 and
// 60.7 s as 1:00.
TEST_F(LapTimingTest, ElapsedTimeCutsFractionalSecondsDown) {
  script().at(kTen + 1).type("9").at(kTen + 10.3).press(functionKey(9));
  script().at(kTen + 11.2);
  ASSERT_TRUE(run());
  EXPECT_EQ(row(24), "  ELAPSED TIME =  0:00.");
  script().at(kTen + 12.2);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(24), "  ELAPSED TIME =  0:01.");
  script().at(kTen + 71.2);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(24), "  ELAPSED TIME =  1:00.");
}

TEST_F(LapTimingTest, CarKeysBeforeStartKeyWaitForTheNextKeyRead) {
  nameCars();
  script().at(kTen + 1).type("9").at(kTen + 5).press(functionKey(1)).at(kTen + 600);
  ASSERT_TRUE(run());
  EXPECT_EQ(rows(), timingScreen(cutNames(), legendText(labels())).trimmedRows());
  EXPECT_EQ(run_.car(1).runningLapStart(), 0);
  EXPECT_TRUE(run_.car(1).presses().empty());
  // The queued key neither records a lap nor keeps the loop from sleeping.
  EXPECT_LE(terminal_.presents(), 5);

  script().at(kTen + 601).press(functionKey(10));
  ASSERT_FALSE(resume());
  // The main menu's read gets the queued F1, which types its label.
  EXPECT_EQ(console_.readKey(), "A");
  EXPECT_EQ(console_.readKey(), "l");
}

TEST_F(LapTimingTest, SecondStartKeyDuringARunIsAnOrdinaryKeystroke) {
  script()
      .at(kTen + 1)
      .type("9")
      .at(kTen + 10)
      .press(functionKey(9))
      .at(kTen + 20)
      .press(functionKey(1))
      .at(kTen + 30)
      .press(functionKey(9))
      .at(kTen + 40)
      .press(functionKey(1))
      .at(kTen + 41)
      .press(functionKey(10));
  ASSERT_FALSE(run());
  EXPECT_EQ(run_.startClock(), static_cast<float>(kTen + 10));
  EXPECT_EQ(run_.car(1).lapCount(), 1);
  EXPECT_EQ(lapLine(run_.car(1), 1), "  1   0:20.000 ");
  // F9 lost its label with the first press, so the menu reads it as the extended key 0, 67.
  EXPECT_EQ(console_.readKey(), std::string({'\0', 67}));
}

TEST_F(LapTimingTest, LeavingAndReenteringKeepsTheRunUntilTheStartKey) {
  script()
      .at(kTen + 1)
      .type("9")
      .at(kTen + 10)
      .press(functionKey(9))
      .at(kTen + 20)
      .press(functionKey(1))
      .at(kTen + 25)
      .press(functionKey(5))
      .at(kTen + 50)
      .press(functionKey(1))
      .at(kTen + 60)
      .press(functionKey(10));
  ASSERT_FALSE(run());
  // Back at the main menu with the legend hidden and every function key off.
  EXPECT_EQ(row(13), "  PRESS KEY TO SELECT");
  EXPECT_EQ(row(25), "");
  for (int key = 1; key <= 10; ++key) EXPECT_FALSE(console_.isArmed(key)) << key;
  EXPECT_EQ(run_.largestLapCount(), 1);

  // On re-entry the old run counts on at once, the car keys record nothing.
  script().at(kTen + 100).type("9");
  ASSERT_TRUE(run());
  EXPECT_EQ(row(4), "");  // completed laps are not drawn again
  EXPECT_EQ(row(5), "      0:50.000");
  EXPECT_EQ(row(14), "      1:15.000");
  EXPECT_EQ(row(24), "  ELAPSED TIME =  1:30.");

  script().at(kTen + 105).press(functionKey(1)).at(kTen + 105.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(5), "      0:55.000");
  EXPECT_EQ(run_.car(1).lapCount(), 1);
  EXPECT_EQ(run_.car(1).runningLapStart(), static_cast<float>(kTen + 50));

  // A new start key throws the old run away.
  script().at(kTen + 110).press(functionKey(9)).at(kTen + 112.5);
  ASSERT_TRUE(resume());
  for (int r = 4; r <= 23; ++r) {
    if (r != 13) {
      EXPECT_EQ(row(r), "") << "row " << r;
    }
  }
  EXPECT_EQ(row(24), "  ELAPSED TIME =  0:02.");
  for (int car = 1; car <= 8; ++car) {
    EXPECT_EQ(run_.car(car).runningLapStart(), 0) << car;
    EXPECT_EQ(run_.car(car).lapCount(), 0) << car;
    EXPECT_EQ(lapLine(run_.car(car), 1), "") << car;
  }
}

// A stop in the pit lane: Home and the car key show the pit timer in the car's running-lap
// place at once, counting on with the running laps; the crossing there is a lap as ever, and
// every other cell stands as the timing screen has it.
TEST_F(LapTimingTest, APitStopShowsItsTimerInTheRunningLapsPlace) {
  nameCars();
  const console::Key home = extendedKey(scan::Home);
  const console::Key del = extendedKey(scan::Delete);
  script().at(kTen + 1).type("9").at(kTen + 10).press(functionKey(9));
  script().at(kTen + 20).press(functionKey(1)).at(kTen + 21).press(functionKey(3));
  script().at(kTen + 80).press(functionKey(1));
  script().at(kTen + 100).press(home).at(kTen + 100.5).press(functionKey(1));
  script().at(kTen + 142.5);
  ASSERT_TRUE(run());
  expected::ExpectedScreen e = timingScreen(cutNames(), legendText(labels()));
  e.put(4, 1, "  1   1:00.000");
  // Refreshed with the running laps, at the whole second: 41.5 seconds since the entry.
  e.put(5, 6, "PIT 0:41");
  e.put(4, 41, " 2:01.000");
  e.put(24, 18, " 2:12.");
  EXPECT_EQ(rows(), e.trimmedRows());
  EXPECT_EQ(run_.car(1).pitEntryClock(), static_cast<float>(kTen + 100.5));

  // The line crossed in the pit lane ends lap 2 over the timer, which goes on a row lower.
  script().at(kTen + 150).press(functionKey(1)).at(kTen + 151.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(5), "  2   1:10.000");
  EXPECT_EQ(row(6), "     PIT 0:50");
  EXPECT_EQ(run_.car(1).lapCount(), 2);

  // Out of the pit lane, the running lap shows at once, from the crossing.
  script().at(kTen + 160.25).press(home).press(functionKey(1)).at(kTen + 160.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(6), "      0:10.000");
  EXPECT_FALSE(run_.car(1).inPit());

  // Delete and Home take the exit back, then the entry: the timer, then the lap again.
  script().at(kTen + 165).press(del).press(home).press(functionKey(1)).at(kTen + 165.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(6), "     PIT 1:04");
  script().at(kTen + 170).press(del).press(home).press(functionKey(1)).at(kTen + 170.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(6), "      0:20.000");
  EXPECT_TRUE(run_.car(1).pitMarks().empty());

  // Row 2 says what the next car key will do while Home, or Delete and Home, waits for it.
  script().at(kTen + 180).press(home).at(kTen + 181);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(2), "Home: the next car key marks that car into or out of the pit lane");
  script().at(kTen + 183.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(2), "");
  script().at(kTen + 190).press(del).press(home).at(kTen + 191);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(2), "Delete, Home: the next car key takes back that car's last pit mark");
  script().at(kTen + 195).press(charKey('x')).at(kTen + 195.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(2), "") << "another key ends the wait";

  // F10 with car 3 in the pit lane: the run finishes with it there, and the timing screen
  // entered again shows its timer counting on, as it shows the running laps.
  script().at(kTen + 200).press(home).press(functionKey(3)).at(kTen + 205).press(functionKey(10));
  ASSERT_FALSE(resume());
  EXPECT_TRUE(run_.finished());
  EXPECT_TRUE(run_.car(3).inPit());
  script().at(kTen + 215.5).type("9");
  ASSERT_TRUE(run());
  EXPECT_EQ(row(4).substr(40), "PIT 0:15");
  EXPECT_EQ(row(6), "      1:05.000");
}

// An F10 pressed by accident: F7 on the timing screen shown again takes the finish back, and
// the laps go on from the presses before it.
TEST_F(LapTimingTest, F7OnTheScreenOfAFinishedRunTakesTheFinishBack) {
  nameCars();
  script()
      .at(kTen + 1)
      .type("9")
      .at(kTen + 10)
      .press(functionKey(9))
      .at(kTen + 20)
      .press(functionKey(1))
      .at(kTen + 30)
      .press(functionKey(7))
      .at(kTen + 50)
      .press(functionKey(1))
      .at(kTen + 60)
      .press(functionKey(10));
  ASSERT_FALSE(run());
  ASSERT_TRUE(run_.finished());

  // Shown again: the car keys record nothing, F7 is armed to take the finish back.
  script().at(kTen + 100).type("9").at(kTen + 105).press(functionKey(1)).at(kTen + 106);
  ASSERT_TRUE(run());
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), "      0:55.000");
  EXPECT_EQ(run_.car(1).presses().size(), 2u);
  for (int key : {1, 2, 3, 4, 5, 6, 8}) EXPECT_FALSE(console_.isArmed(key)) << key;
  EXPECT_TRUE(console_.isArmed(7) && console_.isArmed(9) && console_.isArmed(10));
  EXPECT_NE(row(25).find("9Initiz"), std::string::npos) << row(25);

  script().at(kTen + 110).press(functionKey(7)).at(kTen + 110.5);
  ASSERT_TRUE(resume());
  EXPECT_TRUE(run_.timing());
  EXPECT_EQ(run_.startClock(), static_cast<float>(kTen + 10));
  // Every column as it stood, the running laps counting on from the presses before the stop.
  std::array<std::string, 10> legend = labels();
  EXPECT_EQ(legend[8], "");
  expected::ExpectedScreen e = timingScreen(cutNames(), legendText(legend));
  e.put(4, 1, "  1   0:30.000");
  e.put(5, 6, " 1:00.000");
  e.put(14, 41, " 1:20.000");
  e.put(24, 18, " 1:40.");
  EXPECT_EQ(rows(), e.trimmedRows());
  for (int key = 1; key <= 8; ++key) EXPECT_TRUE(console_.isArmed(key)) << key;
  EXPECT_FALSE(console_.isArmed(9));

  // F7 is car 7's key again; F9 does not start a new run.
  script()
      .at(kTen + 130)
      .press(functionKey(1))
      .at(kTen + 140)
      .press(functionKey(7))
      .at(kTen + 141)
      .press(functionKey(9))
      .at(kTen + 150)
      .press(functionKey(10));
  ASSERT_FALSE(resume());
  EXPECT_EQ(run_.startClock(), static_cast<float>(kTen + 10));
  EXPECT_EQ(lapLine(run_.car(1), 2), "  2   1:20.000 ");
  EXPECT_TRUE(run_.car(1).lap(2).spansStop);
  EXPECT_EQ(lapLine(run_.car(7), 1), "  1   1:50.000 ");
  EXPECT_TRUE(run_.car(7).lap(1).spansStop);
  EXPECT_EQ(run_.finishClock(), static_cast<float>(kTen + 150));
  // The F1 pressed while stopped waits for the main menu, an ordinary keystroke.
  EXPECT_EQ(console_.readKey(), "A");
}

TEST_F(LapTimingTest, F7IsCarSevensKeyInARunAndNothingBeforeOne) {
  nameCars();
  script()
      .at(kTen + 1)
      .type("9")
      .at(kTen + 5)
      .press(functionKey(7))  // no run yet
      .at(kTen + 10)
      .press(functionKey(9))
      .at(kTen + 20)
      .press(functionKey(7))
      .at(kTen + 30)
      .press(functionKey(10));
  ASSERT_FALSE(run());
  ASSERT_EQ(run_.car(7).presses().size(), 1u);
  EXPECT_EQ(run_.car(7).presses()[0].clock, static_cast<float>(kTen + 20));
  EXPECT_EQ(console_.readKey(), "G") << "the first F7 typed its label";

  // After a new start on the screen shown again, F7 is car 7's key, not the finish taken back.
  script()
      .at(kTen + 40)
      .type("9")
      .at(kTen + 50)
      .press(functionKey(9))
      .at(kTen + 60)
      .press(functionKey(7))
      .at(kTen + 70)
      .press(functionKey(7))
      .at(kTen + 80)
      .press(functionKey(10));
  ASSERT_FALSE(run());
  EXPECT_EQ(run_.startClock(), static_cast<float>(kTen + 50));
  ASSERT_EQ(run_.car(7).lapCount(), 1);
  EXPECT_EQ(lapLine(run_.car(7), 1), "  1   0:10.000 ");
  EXPECT_FALSE(run_.car(7).lap(1).spansStop);
  EXPECT_TRUE(run_.finished());
}

TEST_F(LapTimingTest, FinishKeyTakesTheLargestLapCount) {
  script()
      .at(kTen + 1)
      .type("9")
      .at(kTen + 2)
      .press(functionKey(9))
      .at(kTen + 3)
      .press(functionKey(10));
  ASSERT_FALSE(run());
  EXPECT_EQ(run_.largestLapCount(), 0);

  // Car 8's third lap ends in the same moment as F10; car keys are handled first.
  script().at(kTen + 10).type("9").at(kTen + 11).press(functionKey(9));
  for (int press = 0; press <= 3; ++press) {
    script().at(kTen + 20 + 10 * press).press(functionKey(8));
    if (press < 2) script().press(functionKey(2));
  }
  script().press(functionKey(10));
  ASSERT_FALSE(run());
  EXPECT_EQ(run_.car(8).lapCount(), 3);
  EXPECT_EQ(run_.car(2).lapCount(), 1);
  EXPECT_EQ(run_.largestLapCount(), 3);
}

// Midnight: the clock starts again at 0, the durations stay true.
TEST_F(LapTimingTest, RaceAcrossMidnight) {
  constexpr double kMidnight = 86400;
  script()
      .at(kMidnight - 200)
      .type("9")
      .at(kMidnight - 100)
      .press(functionKey(9))
      .at(kMidnight - 19.5)
      .press(functionKey(1))
      .at(kMidnight - 5.5);
  ASSERT_TRUE(run());
  const int before = terminal_.presents();

  script().at(kMidnight + 5.3);
  ASSERT_TRUE(resume());
  // The running lap and the elapsed time count on through midnight, once a second.
  EXPECT_EQ(row(4), "      0:24.000");
  EXPECT_EQ(row(24), "  ELAPSED TIME =  1:45.");
  EXPECT_GE(terminal_.presents() - before, 10);
  EXPECT_LE(terminal_.presents() - before, 13);

  script().at(kMidnight + 45.75).press(functionKey(1)).at(kMidnight + 46.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(run_.car(1).lap(1).seconds, 65.25f);
  EXPECT_EQ(row(4), "  1   1:05.250");
  EXPECT_EQ(lapLine(run_.car(1), 1), "  1   1:05.250 ");
  EXPECT_EQ(row(5), "      0:00.000");
  EXPECT_EQ(row(24), "  ELAPSED TIME =  2:26.");
}

// An endurance race: every lap is kept, past the 200 the log starts with.
TEST_F(LapTimingTest, LapTwoHundredFifty) {
  script().at(kTen + 1).type("9").at(kTen + 10).press(functionKey(9));
  double t = kTen + 20;
  std::vector<float> seconds{0};
  for (int lap = 0; lap <= 250; ++lap) {
    if (lap > 0) {
      seconds.push_back(lap % 2 == 0 ? 2.5f : 1.5f);
      t += seconds.back();
    }
    script().at(t).press(functionKey(3));
  }
  script().at(t + 1.5);
  ASSERT_TRUE(run());

  const run::Car& car = run_.car(3);
  EXPECT_EQ(car.lapCount(), 250);
  for (int lap = 1; lap <= 250; ++lap) ASSERT_EQ(car.lap(lap).seconds, seconds[lap]) << lap;
  EXPECT_EQ(lapLine(car, 201), "201   0:01.500 ");
  EXPECT_EQ(lapLine(car, 250), "250   0:02.500 ");
  // Rows 11 up to 4 hold laps 250 down to 243.
  for (int r = 4; r <= 11; ++r) {
    EXPECT_EQ(console_.screen().rowText(r).substr(35, 15), lapLine(car, 239 + r)) << "row " << r;
  }
  // No other car's log was touched.
  for (int other : {1, 2, 4, 7}) EXPECT_EQ(lapLine(run_.car(other), 1), "") << other;

  script().at(t + 2).press(functionKey(10));
  ASSERT_FALSE(resume());
  EXPECT_EQ(run_.largestLapCount(), 250);
}

// The wait between passes.

TEST_F(LapTimingTest, LoopSleepsUntilAKeyOrTheNextSecond) {
  // Before the start key nothing is shown once a second: the loop only waits for a key.
  script().at(kTen + 1).type("9").at(kTen + 3600);
  ASSERT_TRUE(run());
  EXPECT_LE(terminal_.presents(), 4);

  // With the elapsed time and eight running laps, one pass a second.
  script().at(kTen + 3601).press(functionKey(9)).at(kTen + 3602);
  for (int key = 1; key <= 8; ++key) script().press(functionKey(key));
  script().at(kTen + 3602.5);
  ASSERT_TRUE(resume());
  const int before = terminal_.presents();
  script().at(kTen + 3662.5);
  ASSERT_TRUE(resume());
  EXPECT_GE(terminal_.presents() - before, 60);
  EXPECT_LE(terminal_.presents() - before, 62);
  for (int car = 1; car <= 8; ++car) {
    const int r = car <= 4 ? 4 : 14;
    const int column = layout::carColumn(car);
    EXPECT_EQ(console_.screen().rowText(r).substr(column - 1, 9), " 1:00.000") << car;
  }
  EXPECT_EQ(row(24), "  ELAPSED TIME =  1:01.");
}

// Lap marking.

TEST_F(LapTimingTest, MarkLapRowsNumbersAndMidnightPress) {
  script().at(kTen + 1).type("9").at(kTen + 5).press(functionKey(9));
  script().at(kTen + 10).press(functionKey(6)).at(kTen + 10.5);
  ASSERT_TRUE(run());
  // A first press only starts the lap, which runs on the car's first row.
  EXPECT_EQ(run_.car(6).lapCount(), 0);
  EXPECT_EQ(run_.car(6).runningLapStart(), static_cast<float>(kTen + 10));
  EXPECT_EQ(row(14), std::string(22, ' ') + " 0:00.000");

  // Two presses in one step of the single-precision clock give a lap of 0 seconds.
  script().at(kTen + 75.25).press(functionKey(6)).at(kTen + 75.251).press(functionKey(6));
  script().at(kTen + 75.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(row(14), std::string(17, ' ') + "  1   1:05.250");
  EXPECT_EQ(row(15), std::string(17, ' ') + "  2   0:00.000");

  // A press at exactly midnight leaves no lap running: the next press is a first press.
  script().at(86400).press(functionKey(2)).at(86400 + 0.5);
  ASSERT_TRUE(resume());
  EXPECT_FALSE(run_.car(2).hasRunningLap());
  script().at(86400 + 30).press(functionKey(2)).at(86400 + 30.5);
  ASSERT_TRUE(resume());
  EXPECT_EQ(run_.car(2).lapCount(), 0);
  EXPECT_EQ(run_.car(2).runningLapStart(), 30);
}

TEST_F(LapTimingTest, LapOneHundredShowsItsNumberAsTheNumberFieldDoes) {
  script().at(kTen + 1).type("9").at(kTen + 5).press(functionKey(9));
  for (int press = 0; press <= 100; ++press) script().at(kTen + 10 + press).press(functionKey(4));
  script().at(kTen + 110.5);
  ASSERT_TRUE(run());
  // Scrolled: laps 100 down to 93 above the running lap, each as its lap line.
  EXPECT_EQ(console_.screen().rowText(11).substr(53, 15), "100   0:01.000 ");
  EXPECT_EQ(console_.screen().rowText(4).substr(53, 15), " 93   0:01.000 ");
  EXPECT_EQ(run_.car(4).lapCount(), 100);
}

}  // namespace
}  // namespace korvelin::timing
