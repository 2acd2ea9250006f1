// Correcting a mis-press on the real program: Delete and a car key take that car's last lap
// back on the screen, and the report saved after the run holds the run as it was without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/session_steps.hpp"
#include "frame/maker.hpp"
#include "report/report.hpp"
#include "support/expected_report.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

constexpr std::string_view kLapText = " #:%#.###";
constexpr std::string_view kRunningLap = " #:%#.000";

// The lap number (three characters ending two columns before the lap text) and the lap text.
std::string lapNumberAt(const PtySession& session, int row, int column) {
  return session.rowText(row).substr(static_cast<std::size_t>(column - 6), 3);
}

// Presses key once the running lap at row, column has counted a second, and waits until lap
// shows completed there; returns its text.
std::string completeLap(PtySession& session, const std::string& key, int row, int column, int lap) {
  EXPECT_TRUE(waitForRunningLap(session, row, column, 1)) << session.screenText();
  session.sendKey(key);
  EXPECT_TRUE(session.waitUntil(
      [&] { return lapNumberAt(session, row, column) == "  " + std::to_string(lap); }, kPatience))
      << session.screenText();
  EXPECT_TRUE(session.waitUntil(
      [&] { return matches(lapTextAt(session, row + 1, column), kRunningLap); }, kPatience))
      << session.screenText();
  return lapTextAt(session, row, column);
}

TEST(MisPressE2e, DeleteThenF2WithdrawsTheLapAndTheReportIsTheRunWithoutIt) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}, {2, "Bravo"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));

  session.sendKey("F1");
  session.sendKey("F2");
  ASSERT_TRUE(waitForRunningLap(session, 4, 23, 0)) << session.screenText();
  const std::string car2Lap = completeLap(session, "F2", 4, 23, 1);
  const std::string car1Lap = completeLap(session, "F1", 4, 6, 1);
  // The wrong press: car 2 only passed the pit entry.
  const std::string cutShort = completeLap(session, "F2", 5, 23, 2);
  ASSERT_FALSE(::testing::Test::HasFailure()) << session.screenText();

  session.sendKey("Delete");
  session.sendKey("F2");
  // Lap 2 is gone: row 5 shows the running lap again, without a lap number, and row 6 is blank.
  ASSERT_TRUE(session.waitUntil(
      [&] {
        return lapNumberAt(session, 5, 23) == "   " &&
               matches(lapTextAt(session, 5, 23), kRunningLap) &&
               lapTextAt(session, 6, 23) == std::string(9, ' ');
      },
      kPatience))
      << session.screenText();
  // The running lap goes on from the end of lap 1: longer than the lap that was cut short.
  EXPECT_GE(secondsOfText(lapTextAt(session, 5, 23)), secondsOfText(cutShort) - 1e-9)
      << session.screenText();
  EXPECT_EQ(lapNumberAt(session, 4, 23), "  1");
  EXPECT_EQ(lapTextAt(session, 4, 23), car2Lap);
  EXPECT_EQ(lapTextAt(session, 4, 6), car1Lap);
  EXPECT_TRUE(matches(lapTextAt(session, 5, 6), kRunningLap)) << session.screenText();

  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  ASSERT_NO_FATAL_FAILURE(saveReport(session, "run.txt"));

  // One lap row: car 1's lap and car 2's first lap, as a run without the wrong press gives.
  const std::string unnamed = std::string(8, '\0') + "    ";
  const std::string car1 = "Kart 14     ";
  const std::string car2 = "Bravo       ";
  const std::string car1Line = "  1  " + car1Lap + " ";
  const std::string car2Line = "  1  " + car2Lap + " ";
  std::vector<std::string> expected = {
      std::string(report::kReportTitle),
      std::string(13, ' ') + std::string(maker::kProgramTitle) + "  " +
          std::string(maker::kVersion) + "  " + std::string(maker::kNotice) + std::string(12, ' '),
      "",
      " Lap " + car1 + "  Lap " + car2 + "  Lap " + unnamed + "  Lap " + unnamed,
      car1Line + "   " + car2Line + "      ",
      "",
      " Lap " + unnamed + "  Lap " + unnamed + "  Lap " + unnamed + "  Lap " + unnamed,
      "         ",
      "",
  };
  for (const auto& [name, line] : {std::pair{car1, car1Line}, std::pair{car2, car2Line}}) {
    const std::vector<std::string> block = expected::carBlock(name, {line}, 1, 0.75f, "mph");
    expected.insert(expected.end(), block.begin(), block.end());
  }
  bool endsWithLineEnd = false;
  const std::vector<std::string> actual =
      reportLines(session.directory() + "/run.txt", &endsWithLineEnd);
  EXPECT_TRUE(endsWithLineEnd);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
  }
  EXPECT_TRUE(matches(car1Lap, kLapText) && matches(car2Lap, kLapText));
}

// A missed crossing put back: Insert says on row 2 what the next car key will do, and F1 then
// makes car 1's last lap two laps of half its time while the running lap goes on.
TEST(MisPressE2e, InsertThenF1SplitsTheLastLap) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  session.sendKey("F1");
  ASSERT_TRUE(waitForRunningLap(session, 4, 6, 0)) << session.screenText();
  completeLap(session, "F1", 4, 6, 1);
  const std::string doubled = completeLap(session, "F1", 5, 6, 2);
  ASSERT_FALSE(::testing::Test::HasFailure()) << session.screenText();

  session.sendKey("Insert");
  ASSERT_TRUE(session.waitForRow(2, "Insert: the next car key splits that car's last lap in two",
                                 kPatience))
      << session.screenText();
  session.sendKey("F1");
  ASSERT_TRUE(session.waitUntil([&] { return lapNumberAt(session, 6, 6) == "  3"; }, kPatience))
      << session.screenText();
  EXPECT_TRUE(session.waitForRow(2, "", kPatience)) << "the notice goes once the key came";
  EXPECT_EQ(lapTextAt(session, 5, 6), lapTextAt(session, 6, 6)) << session.screenText();
  EXPECT_NEAR(2 * secondsOfText(lapTextAt(session, 5, 6)), secondsOfText(doubled), 0.002)
      << session.screenText();
  EXPECT_TRUE(matches(lapTextAt(session, 7, 6), kRunningLap)) << session.screenText();
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
}

}  // namespace
}  // namespace korvelin::e2e
