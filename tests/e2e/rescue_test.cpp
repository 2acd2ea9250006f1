// The laps of a run survive the program being ended from outside.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the program in a terminal session, ends it with a signal or by closing the terminal, and
// then searches the session's directory for files whose names start with "korvelin-rescue-". The
// tests that need a lap first go through recordOneLap, which types its way from the units question
// to a completed lap. Each test waits for the exit before it looks at the directory, because a
// search made while the program is still ending could miss the file. One completed lap must leave
// exactly one file, and no lap must leave none.
std::vector<fs::path> rescueFiles(const std::string& directory) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind("korvelin-rescue-", 0) == 0) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Binary mode keeps the CR LF line ends that the report checks look for. A file that cannot be
// opened gives an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Starts a run of car 1 named Kart 14 and completes one lap.
void recordOneLap(PtySession& session) {
  ASSERT_TRUE(session.waitForRowContaining(10, "ENGLISH??")) << session.screenText();
  session.send("i\r");
  ASSERT_TRUE(session.waitForRow(13, "  PRESS KEY TO SELECT")) << session.screenText();
  session.send("21");
  ASSERT_TRUE(session.waitForRowContaining(10, "Car One Identifier =?")) << session.screenText();
  session.send("Kart 14\r9");
  ASSERT_TRUE(session.waitForRowContaining(24, "ELAPSED TIME =")) << session.screenText();
  session.sendKey("F9");
  session.drain(0.1);
  session.sendKey("F1");
  // This pause becomes the lap time, so it must stay well under a second: the row awaited below
  // starts with 0:00.
  session.drain(0.3);
  session.sendKey("F1");
  ASSERT_TRUE(session.waitForRowContaining(4, "  1   0:00.")) << session.screenText();
}

TEST(RescueE2e, HangUpDuringARunWritesTheRunToARescueFile) {
  for (int signal : {SIGHUP, SIGTERM}) {
    PtySession session;
    recordOneLap(session);
    session.sendSignal(signal);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value());
    // With SIGHUP as 1 and SIGTERM as 15, the statuses expected are 129 and 143.
    EXPECT_EQ(*status, 128 + signal);
    const std::vector<fs::path> files = rescueFiles(session.directory());
    ASSERT_EQ(files.size(), 1u) << "signal " << signal;
    EXPECT_TRUE(fs::path(files[0]).filename().string().ends_with(".txt"));
    const std::string report = readFile(files[0]);
    EXPECT_NE(report.find(" Lap Kart 14   "), std::string::npos) << report;
    EXPECT_NE(report.find("\r\n  1   0:00."), std::string::npos) << report;
    EXPECT_NE(report.find("Driver = Kart 14"), std::string::npos) << report;
    // Checking the very end catches a report cut off partway.
    EXPECT_TRUE(report.ends_with("mph\r\n")) << report;
  }
}

TEST(RescueE2e, NothingIsWrittenWithoutALap) {
  PtySession session;
  ASSERT_TRUE(session.waitForRowContaining(10, "ENGLISH??")) << session.screenText();
  session.send("m\r");
  ASSERT_TRUE(session.waitForRow(13, "  PRESS KEY TO SELECT")) << session.screenText();
  session.sendSignal(SIGTERM);
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_TRUE(rescueFiles(session.directory()).empty());
}

TEST(RescueE2e, ClosedTerminalStillRescuesTheLaps) {
  PtySession session;
  recordOneLap(session);
  session.closeTerminal();
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_EQ(rescueFiles(session.directory()).size(), 1u);
}

}  // namespace
}  // namespace korvelin::e2e
