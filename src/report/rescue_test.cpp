#include "report/rescue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report.hpp"
#include "support/memory_file_system.hpp"
#include "timing/lap_timing.hpp"
#include "timing/time_text.hpp"

namespace korvelin::report {
namespace {

class RescueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.setColumns();
    state_.setRows();
  }

  void addLap(int car, float seconds) {
    timing::CarTimer& c = state_.car(car);
    c.lapCount += 1;
    c.lapLog[static_cast<std::size_t>(c.lapCount)] =
        timing::lapLineText(c.lapCount, timing::timeText(seconds, 3));
  }

  // 2026-12-23 21:05:09 local time.
  std::time_t moment() {
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 23;
    local.tm_hour = 21;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    return std::mktime(&local);
  }

  RescueOutcome rescue(std::int16_t units = -1, float trackLength = 0) {
    return writeRescueReport(files_, state_, units, trackLength, moment());
  }

  console::MemoryFileSystem files_;
  timing::TimingState state_;
};

TEST_F(RescueTest, NothingIsWrittenWithoutACompletedLap) {
  // A car with a running lap but no completed one has nothing to rescue.
  state_.car(3).lapStart = 100;
  const RescueOutcome outcome = rescue();
  EXPECT_EQ(outcome.path, "");
  EXPECT_EQ(outcome.error, "");
  EXPECT_TRUE(files_.files.empty());
}

TEST_F(RescueTest, WritesTheRunWithTheLargestLapCountNow) {
  addLap(1, 72.25f);
  addLap(1, 70.5f);
  addLap(6, 65.0f);
  addLap(6, 66.0f);
  addLap(6, 67.0f);
  // The finish key was never pressed: the report still shows all three laps of car 6.
  ASSERT_EQ(state_.maxLapCount, 0);
  const RescueOutcome outcome = rescue(+1, 1.2f);
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.path, "korvelin-rescue-20261223-210509.txt");
  EXPECT_EQ(files_.files[outcome.path], reportText(state_, 3, +1, 1.2f));
  // Car 6 stands second in the lower table, after the empty cell of car 5.
  EXPECT_NE(files_.files[outcome.path].find("\r\n     3   1:07.000       \r\n"), std::string::npos);
}

TEST_F(RescueTest, NeverReplacesAnExistingFile) {
  addLap(2, 80);
  files_.files["korvelin-rescue-20261223-210509.txt"] = "earlier";
  const RescueOutcome second = rescue();
  const RescueOutcome third = rescue();
  EXPECT_EQ(second.path, "korvelin-rescue-20261223-210509-2.txt");
  EXPECT_EQ(third.path, "korvelin-rescue-20261223-210509-3.txt");
  EXPECT_EQ(files_.files["korvelin-rescue-20261223-210509.txt"], "earlier");
  EXPECT_EQ(files_.files[second.path], files_.files[third.path]);
}

// A working directory that takes no file, or takes the name but not the text: the rescue goes
// to the state directory, made for it; where neither takes it, the working directory's
// failure is told and no file is left.
TEST_F(RescueTest, FallsBackToTheStateDirectoryAndTellsTheFirstFailure) {
  addLap(1, 60);
  files_.state = "/home/op/.local/state/korvelin";
  files_.directories.insert("/home");
  files_.fullDirectories.insert("");
  const RescueOutcome moved = rescue();
  EXPECT_EQ(moved.error, "");
  EXPECT_EQ(moved.path, "/home/op/.local/state/korvelin/korvelin-rescue-20261223-210509.txt");
  EXPECT_EQ(files_.madeDirectories,
            (std::vector<std::string>{"/home/op", "/home/op/.local", "/home/op/.local/state",
                                      "/home/op/.local/state/korvelin"}));
  EXPECT_EQ(files_.files.size(), 1u);

  files_.files.clear();
  files_.refusingDirectories.insert(files_.state);
  const RescueOutcome lost = rescue();
  EXPECT_EQ(lost.path, "");
  EXPECT_EQ(lost.error, "Disk full");
  EXPECT_TRUE(files_.files.empty());
}

}  // namespace
}  // namespace korvelin::report
