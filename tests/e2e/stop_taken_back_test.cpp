// An F10 pressed by accident in the middle of a race, on the real program at exact clock
// values: F7 on the timing screen shown again takes the finish back, and the report, the CSV
// and a resume give the race timed through, less the presses made while timing stood stopped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/command.hpp"
#include "e2e/session_steps.hpp"
#include "support/stepped_clock.hpp"
#include "report/report.hpp"
#include "support/pty_session.hpp"
#include "support/temporary_directory.hpp"

namespace korvelin::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRunningLap = " #:%#.000";
constexpr int kColumns[4] = {0, 6, 23, 41};

// Car's key at seconds after 10:00:00 on the timing screen; waits until the screen shows the
// running lap of a first press or the number of lap on the car's row.
void pressAt(PtySession& session, SteppedClock& clock, int seconds, int car, int lap) {
  clock.set(seconds);
  session.sendKey("F" + std::to_string(car));
  const int column = kColumns[car];
  ASSERT_TRUE(session.waitUntil(
      [&] {
        if (lap == 0) return matches(lapTextAt(session, 4, column), kRunningLap);
        return session.rowText(3 + lap).substr(static_cast<std::size_t>(column - 6), 3) ==
               "  " + std::to_string(lap);
      },
      kPatience))
      << "car " << car << " at " << seconds << "\n"
      << session.screenText();
}

// Key 8 at the main menu, saving the report as name.
void saveReportAs(PtySession& session, const std::string& name) {
  session.send("8");
  ASSERT_TRUE(
      session.waitForRowContaining(10, std::string(report::kFileNamePrompt) + "? ", kPatience))
      << session.screenText();
  session.send(name + "\r");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
}

TEST(StopTakenBackE2e, F10ThenF7MidRaceIsTheRaceWithoutTheF10) {
  SteppedClock clock;
  const fs::path directory = support::makeTemporaryDirectory("korvelin-stop-e2e-");
  ASSERT_FALSE(directory.empty());
  std::shared_ptr<void> cleanup(nullptr, [&](void*) {
    if (!::testing::Test::HasFailure()) fs::remove_all(directory);
  });
  PtySession session(onClock(clock, directory.string()));
  // No letter of the names is a main-menu key: the presses while stopped type them there.
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Blue"}, {2, "Gold"}, {3, "Jet"}}));
  session.sendKey("F9");
  ASSERT_TRUE(session.waitUntil(
      [&] { return session.rowText(25).find("Initiz") == std::string::npos; }, kPatience))
      << session.screenText();

  ASSERT_NO_FATAL_FAILURE(pressAt(session, clock, 10, 1, 0));
  ASSERT_NO_FATAL_FAILURE(pressAt(session, clock, 12, 2, 0));
  ASSERT_NO_FATAL_FAILURE(pressAt(session, clock, 70, 1, 1));
  ASSERT_NO_FATAL_FAILURE(pressAt(session, clock, 75, 2, 1));
  clock.set(80);
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();

  // While stopped: car keys at the main menu (F7 among them), and the track length.
  clock.set(90);
  session.sendKey("F1");
  session.sendKey("F7");
  clock.set(95);
  session.send("7");
  ASSERT_TRUE(session.waitForRow(10, "   Enter track length in miles?", kPatience))
      << session.screenText();
  session.send("0.8\r");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  clock.set(100);
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {}));
  EXPECT_NE(session.rowText(25).find("9Initiz"), std::string::npos) << session.screenText();
  // The running laps count on; a car key here is an ordinary keystroke.
  clock.set(105);
  session.sendKey("F2");
  ASSERT_TRUE(session.waitUntil([&] { return lapTextAt(session, 5, 6) == " 0:35.000"; }, kPatience))
      << session.screenText();
  EXPECT_EQ(session.rowText(4).substr(0, 14), std::string(14, ' ')) << session.screenText();

  // F7: the finish taken back, every column as it stood, F9 off.
  clock.set(110);
  session.sendKey("F7");
  ASSERT_TRUE(session.waitUntil(
      [&] { return session.rowText(25).find("Initiz") == std::string::npos; }, kPatience))
      << session.screenText();
  ASSERT_TRUE(session.waitUntil(
      [&] { return session.rowText(4).substr(0, 14) == "  1   1:00.000"; }, kPatience))
      << session.screenText();
  EXPECT_EQ(session.rowText(4).substr(17, 14), "  1   1:03.000") << session.screenText();

  ASSERT_NO_FATAL_FAILURE(pressAt(session, clock, 130, 1, 2));
  ASSERT_NO_FATAL_FAILURE(pressAt(session, clock, 140, 2, 2));
  ASSERT_NO_FATAL_FAILURE(pressAt(session, clock, 150, 3, 0));
  ASSERT_NO_FATAL_FAILURE(pressAt(session, clock, 190, 1, 3));
  ASSERT_NO_FATAL_FAILURE(pressAt(session, clock, 200, 3, 1));
  EXPECT_EQ(lapTextAt(session, 5, 6), " 1:00.000") << "from its last press before the F10";
  EXPECT_EQ(lapTextAt(session, 5, 23), " 1:05.000");
  EXPECT_EQ(lapTextAt(session, 4, 41), " 0:50.000");
  clock.set(210);
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  clock.set(220);
  ASSERT_NO_FATAL_FAILURE(saveReportAs(session, "run.txt"));
  // Ended without the quit question, as a kill at the main menu would end it.
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit(kPatience).has_value());

  const fs::path journal = onlyJournal(directory);
  ASSERT_FALSE(journal.empty());
  const std::string text = fileText(journal);
  EXPECT_NE(text.find("\n10:01:20.00 finish 36080\n10:01:35.00 track 0.8\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n10:01:50.00 reopen 36080\n10:02:10.00 press 1 36130\n"),
            std::string::npos)
      << text;

  // The race timed through: the same presses, no F10 in its middle, the same track length.
  const std::string opening = text.substr(0, text.find("\n10:00:10.00 press") + 1);
  std::string through = opening;
  for (const char* line :
       {"10:00:10.00 press 1 36010", "10:00:12.00 press 2 36012", "10:01:10.00 press 1 36070",
        "10:01:15.00 press 2 36075", "10:02:10.00 press 1 36130", "10:02:20.00 press 2 36140",
        "10:02:30.00 press 3 36150", "10:03:10.00 press 1 36190", "10:03:20.00 press 3 36200",
        "10:03:30.00 finish 36210", "10:03:35.00 track 0.8"}) {
    through += std::string(line) + "\n";
  }
  const fs::path throughPath = directory / "through.txt";
  std::ofstream(throughPath, std::ios::binary) << through;
  const CommandResult expected = runCommand({KORVELIN_BINARY, "--report", throughPath.string()});
  ASSERT_EQ(expected.status, 0) << expected.describe();
  const std::string saved = fileText(directory / "run.txt");
  EXPECT_EQ(saved, expected.out);
  for (const char* lap : {"  1   1:00.000 ", "  2   1:00.000 ", "  3   1:00.000 ", "  1   1:03.000 ",
                          "  2   1:05.000 ", "  1   0:50.000 "}) {
    EXPECT_NE(saved.find(lap), std::string::npos) << lap << "\n" << saved;
  }
  const CommandResult report = runCommand({KORVELIN_BINARY, "--report", journal.string()});
  ASSERT_EQ(report.status, 0) << report.describe();
  EXPECT_EQ(report.out, saved);

  // The CSV marks the two laps that ran through the stop.
  const CommandResult csv = runCommand({KORVELIN_BINARY, "--csv", journal.string()});
  ASSERT_EQ(csv.status, 0) << csv.describe();
  EXPECT_EQ(csv.out,
            "car,identifier,lap,lap_time,seconds,time_of_day,mark,counts\r\n"
            "1,Blue,1,1:00.00,60.00,10:01:10.00,,yes\r\n"
            "1,Blue,2,1:00.00,60.00,10:02:10.00,stopped,yes\r\n"
            "1,Blue,3,1:00.00,60.00,10:03:10.00,,yes\r\n"
            "2,Gold,1,1:03.00,63.00,10:01:15.00,,yes\r\n"
            "2,Gold,2,1:05.00,65.00,10:02:20.00,stopped,yes\r\n"
            "3,Jet,1,0:50.00,50.00,10:03:20.00,,yes\r\n");

  // --resume takes the run up where it ended, and key 8 saves the same report again.
  clock.set(300);
  PtySession::Options options = onClock(clock, directory.string());
  options.arguments = {"--resume"};
  PtySession resumed(options);
  ASSERT_TRUE(resumed.waitUntil([&] { return showsMainMenu(resumed); }, kPatience))
      << resumed.screenText();
  ASSERT_NO_FATAL_FAILURE(saveReportAs(resumed, "again.txt"));
  EXPECT_EQ(fileText(directory / "again.txt"), saved);
  resumed.sendSignal(SIGKILL);
  ASSERT_TRUE(resumed.waitForExit(kPatience).has_value());
}

}  // namespace
}  // namespace korvelin::e2e
