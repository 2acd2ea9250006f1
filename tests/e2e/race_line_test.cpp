// Row 2 of the timing screen through the real program under a clock the test sets: each state
// of a lap race and of a timed race, the bell at the white and at the chequered flag, and a
// plain practice whose screens stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/session_steps.hpp"
#include "support/expected_screen.hpp"
#include "support/pty_session.hpp"
#include "support/stepped_clock.hpp"

namespace korvelin::e2e {
namespace {

constexpr std::string_view kDot = " \xC2\xB7 ";  // the screen's middle dot, as UTF-8

std::string withDots(std::string text) {
  for (std::size_t at = text.find(" . "); at != std::string::npos; at = text.find(" . ", at)) {
    text.replace(at, 3, kDot);
    at += kDot.size();
  }
  return text;
}

long bellsIn(const PtySession& session) {
  return std::count(session.received().begin(), session.received().end(), '\a');
}

// The car keys are armed once F9 has been handled, which takes its label off the legend (the
// elapsed time shows only when the clock that stands still moves on).
void waitForStart(PtySession& session) {
  ASSERT_TRUE(session.waitUntil(
      [&] { return session.rowText(25).find("9Initiz") == std::string::npos; }, kPatience))
      << session.screenText();
}

// The lines of the run's journal in the session's directory so far: one for each car key
// handled, so that the next key is sent only once the clock has timed the one before.
int journalLines(const PtySession& session) {
  for (const auto& entry : std::filesystem::directory_iterator(session.directory())) {
    if (entry.path().filename().string().rfind("korvelin-journal-", 0) != 0) continue;
    std::ifstream in(entry.path());
    return static_cast<int>(std::count(std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>(), '\n'));
  }
  return 0;
}

void waitForJournalLines(PtySession& session, int lines) {
  ASSERT_TRUE(session.waitUntil([&] { return journalLines(session) == lines; }, kPatience))
      << journalLines(session) << " lines, not " << lines << "\n" << session.screenText();
}

// One step: the clock is set to seconds after F9, the keys are sent, and row 2 must then read
// row ("." between blanks standing for the middle dot) with bells more bells rung than before.
struct Step {
  int seconds;
  std::vector<std::string> keys;
  std::string row;
  int bells;
};

struct Race {
  const char* name;
  std::string length;
  std::vector<Step> steps;
};

void PrintTo(const Race& race, std::ostream* out) { *out << race.name << " " << race.length; }

class RaceOnRowTwo : public ::testing::TestWithParam<Race> {};

TEST_P(RaceOnRowTwo, FollowsEachKeyAndTheClockAndRingsAtTheFlags) {
  const Race& race = GetParam();
  SteppedClock clock;
  PtySession::Options options;
  options.environment = clock.environment();
  options.arguments = {"--race", race.length};
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  EXPECT_EQ(session.rowTrimmed(2), "");  // the main menu shows no race
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}, {2, "Blue 7"}}));
  long bells = bellsIn(session);
  int lines = 0;
  for (const Step& step : race.steps) {
    SCOPED_TRACE(std::to_string(step.seconds) + "s, " + step.row);
    clock.set(step.seconds);
    for (const std::string& key : step.keys) {
      session.sendKey(key);
      if (key == "F9") {
        ASSERT_NO_FATAL_FAILURE(waitForStart(session));
        lines = journalLines(session);
      } else if (key.size() == 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '8') {
        ASSERT_NO_FATAL_FAILURE(waitForJournalLines(session, ++lines));
      }
    }
    const std::string expected = withDots(step.row);
    EXPECT_TRUE(session.waitForRow(2, expected, kPatience)) << session.screenText();
    EXPECT_EQ(bellsIn(session) - bells, step.bells);
    bells = bellsIn(session);
  }
  // No flag rings twice, however many refreshes follow.
  session.drain(1.5);
  EXPECT_EQ(bellsIn(session), bells);
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  EXPECT_EQ(session.rowTrimmed(2), "");
}

// Cars 1 and 2 cross the line as the race starts; every lap of car 1 is the leader's.
INSTANTIATE_TEST_SUITE_P(
    EachState, RaceOnRowTwo,
    ::testing::Values(
        Race{"LapRace",
             "3laps",
             {
                 {0, {}, "3-lap race . 3 laps to go", 0},
                 {0, {"F9", "F1", "F2"}, "3-lap race . 3 laps to go", 0},
                 {30, {"F1"}, "3-lap race . 2 laps to go", 0},
                 {30, {"Delete"}, "Delete: the next car key takes back that car's last press", 0},
                 {30, {"F1"}, "3-lap race . 3 laps to go", 0},
                 {31, {"F1"}, "3-lap race . 2 laps to go", 0},
                 {32, {"F2"}, "3-lap race . 2 laps to go", 0},
                 {33, {"Insert", "F1"}, "White flag: last lap", 1},
                 {60, {"F1"}, "Chequered flag: car 1 wins . 1 still to finish", 1},
                 {62, {"F2"}, "All cars finished", 0},
             }},
        Race{"TimedRace",
             "2min",
             {
                 {0, {}, "2-minute race . 2:00 to go", 0},
                 {0, {"F9", "F1", "F2"}, "2-minute race . 2:00 to go", 0},
                 {7, {}, "2-minute race . 1:53 to go", 0},
                 // At a lap of 50 seconds the leader crosses again before the time is up.
                 {50, {"F1"}, "2-minute race . 1:10 to go", 0},
                 {55, {"F2"}, "2-minute race . 1:05 to go", 0},
                 // Now it will not: its next crossing takes the flag.
                 {100, {"F1"}, "White flag: last lap", 1},
                 {125, {}, "White flag: last lap", 0},
                 {130, {"F1"}, "Chequered flag: car 1 wins . 1 still to finish", 1},
                 {130, {"Delete", "F1"}, "White flag: last lap", 0},
                 {131, {"F1"}, "Chequered flag: car 1 wins . 1 still to finish", 1},
                 {140, {"F2"}, "All cars finished", 0},
             }}),
    [](const ::testing::TestParamInfo<Race>& info) { return std::string(info.param.name); });

// A practice without options: row 2 stays empty, no bell rings, and the timing screen is the
// one drawn by hand here, before the start and after a lap.
TEST(PracticeOnRowTwo, APlainPracticeKeepsItsScreens) {
  SteppedClock clock;
  PtySession::Options options;
  options.environment = clock.environment();
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
  const long bells = bellsIn(session);
  const std::array<std::string, 8> names = {"Kart 14 ", "", "", "", "", "", "", ""};
  std::array<std::string, 10> labels = {"Kart 14"};
  labels[8] = "Initize";
  labels[9] = "Quit";
  expected::ExpectedScreen before = expected::timingScreen(names, expected::legendText(labels));
  auto screenIs = [&](const expected::ExpectedScreen& e) {
    for (int row = 1; row <= 25; ++row) {
      if (session.rowText(row) != e.rows()[static_cast<std::size_t>(row - 1)]) return false;
    }
    return true;
  };
  EXPECT_TRUE(session.waitUntil([&] { return screenIs(before); }, kPatience))
      << session.screenText();

  session.sendKey("F9");
  ASSERT_NO_FATAL_FAILURE(waitForStart(session));
  const int lines = journalLines(session);
  session.sendKey("F1");
  ASSERT_NO_FATAL_FAILURE(waitForJournalLines(session, lines + 1));
  // The press comes after the refresh of the second it is made in, so that the next lap
  // shows first at the refresh more than a second later.
  clock.set(30);
  ASSERT_TRUE(session.waitForRowContaining(24, "  0:30.", kPatience)) << session.screenText();
  session.sendKey("F1");
  ASSERT_TRUE(session.waitForRowContaining(4, "  1   0:30.000", kPatience))
      << session.screenText();
  clock.set(32);
  labels[8] = "";
  expected::ExpectedScreen lap = expected::timingScreen(names, expected::legendText(labels));
  lap.put(4, 1, "  1   0:30.000");
  lap.put(5, 6, " 0:02.000");
  lap.put(24, 17, "  0:32.");
  EXPECT_TRUE(session.waitUntil([&] { return screenIs(lap); }, kPatience))
      << session.screenText();
  session.drain(1.5);
  EXPECT_TRUE(screenIs(lap)) << session.screenText();
  EXPECT_EQ(bellsIn(session), bells);
}

}  // namespace
}  // namespace korvelin::e2e
