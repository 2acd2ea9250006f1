// The pit keys on the real program at exact clock values: Home and a car key mark the car into
// the pit lane and out again, its pit timer counts in its running lap's place, Delete, Home and
// the car key take its last mark back, and the journal, the CSV and a resume keep all of it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "e2e/command.hpp"
#include "e2e/session_steps.hpp"
#include "support/pty_session.hpp"
#include "support/stepped_clock.hpp"
#include "support/temporary_directory.hpp"

namespace korvelin::e2e {
namespace {

namespace fs = std::filesystem;

TEST(PitKeysE2e, HomeAndACarKeyMarkThePitLaneAndDeleteTakesTheMarkBack) {
  SteppedClock clock;
  const fs::path directory = support::makeTemporaryDirectory("korvelin-pit-e2e-");
  ASSERT_FALSE(directory.empty());
  std::shared_ptr<void> cleanup(nullptr, [&](void*) {
    if (!::testing::Test::HasFailure()) fs::remove_all(directory);
  });
  PtySession session(onClock(clock, directory.string()));
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Blue"}, {2, "Gold"}}));
  session.sendKey("F9");
  ASSERT_TRUE(session.waitUntil(
      [&] { return session.rowText(25).find("Initiz") == std::string::npos; }, kPatience))
      << session.screenText();

  clock.set(10);
  session.sendKey("F1");
  session.sendKey("F2");
  ASSERT_TRUE(session.waitUntil(
      [&] {
        return matches(lapTextAt(session, 4, 6), " 0:0#.000") &&
               matches(lapTextAt(session, 4, 23), " 0:0#.000");
      },
      kPatience))
      << session.screenText();

  // Home: row 2 says what the next car key does; F1 then puts car 1 in the pit lane.
  clock.set(30);
  session.sendKey("Home");
  ASSERT_TRUE(session.waitForRowContaining(2, "into or out of the pit lane", kPatience))
      << session.screenText();
  session.sendKey("F1");
  ASSERT_TRUE(session.waitUntil([&] { return lapTextAt(session, 4, 6).rfind("PIT 0:00", 0) == 0; },
                                kPatience))
      << session.screenText();
  clock.set(45);
  ASSERT_TRUE(session.waitUntil([&] { return lapTextAt(session, 4, 6).rfind("PIT 0:15", 0) == 0; },
                                kPatience))
      << session.screenText();
  // Car 2 runs on, its running lap where it always is.
  EXPECT_TRUE(matches(lapTextAt(session, 4, 23), " 0:%#.000")) << session.screenText();

  // It crosses the line in the pit lane, leaves at 60 and completes its next lap at 110.
  clock.set(50);
  session.sendKey("F1");
  ASSERT_TRUE(session.waitUntil([&] { return session.rowText(4).substr(0, 14) == "  1   0:40.000"; },
                                kPatience))
      << session.screenText();
  clock.set(60);
  session.sendKey("Home");
  session.sendKey("F1");
  ASSERT_TRUE(session.waitUntil([&] { return matches(lapTextAt(session, 5, 6), " 0:1#.000"); },
                                kPatience))
      << session.screenText();
  // Delete, Home, F1: the exit taken back, the car in the pit lane again since 30.
  clock.set(61);
  session.sendKey("Delete");
  session.sendKey("Home");
  ASSERT_TRUE(session.waitForRowContaining(2, "takes back that car's last pit mark", kPatience))
      << session.screenText();
  session.sendKey("F1");
  ASSERT_TRUE(session.waitUntil([&] { return lapTextAt(session, 5, 6).rfind("PIT 0:31", 0) == 0; },
                                kPatience))
      << session.screenText();
  clock.set(62);
  session.sendKey("Home");
  session.sendKey("F1");
  // Out again at 62: the running lap since 50 shows in the pit timer's place.
  ASSERT_TRUE(session.waitUntil([&] { return matches(lapTextAt(session, 5, 6), " 0:1#.000"); },
                                kPatience))
      << session.screenText();
  clock.set(110);
  session.sendKey("F1");
  ASSERT_TRUE(session.waitUntil([&] { return session.rowText(5).substr(0, 14) == "  2   1:00.000"; },
                                kPatience))
      << session.screenText();
  clock.set(120);
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit(kPatience).has_value());

  const fs::path journal = onlyJournal(directory);
  ASSERT_FALSE(journal.empty());
  const std::string text = fileText(journal);
  for (const char* line : {"10:00:30.00 pit-in 1 36030\n", "10:01:00.00 pit-out 1 36060\n",
                           "10:01:01.00 pit-withdraw 1 36060\n", "10:01:02.00 pit-out 1 36062\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  // Both of car 1's laps ran with the car in the pit lane for some of it; car 2's none.
  const CommandResult csv = runCommand({KORVELIN_BINARY, "--csv", journal.string()});
  ASSERT_EQ(csv.status, 0) << csv.describe();
  EXPECT_EQ(csv.out,
            "car,identifier,lap,lap_time,seconds,time_of_day,mark,counts\r\n"
            "1,Blue,1,0:40.00,40.00,10:00:50.00,pit,yes\r\n"
            "1,Blue,2,1:00.00,60.00,10:01:50.00,pit,yes\r\n");
}

}  // namespace
}  // namespace korvelin::e2e
