#include "report/rescue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report.hpp"
#include "support/memory_file_system.hpp"
#include "support/report_fixtures.hpp"

namespace korvelin::report {
namespace {

class RescueTest : public ::testing::Test {
 protected:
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

  // What writing the rescue report came to: the file written, or the failure's message.
  struct Rescue {
    bool written = false;
    std::string path;
    std::string error;
  };
  Rescue rescue(testing::RunBuilder& run) {
    Rescue outcome;
    outcome.written =
        writeRescueReport(files_, run.running(), moment(), &outcome.path, &outcome.error);
    return outcome;
  }
  Rescue rescue() { return rescue(run_); }

  system::MemoryFileSystem files_;
  testing::RunBuilder run_{run::Units::kEnglish, 0};
};

TEST_F(RescueTest, NothingIsWrittenWithoutACompletedLap) {
  // A car with a running lap but no completed one has nothing to rescue.
  run_.laps(3, {});
  ASSERT_TRUE(run_.running().car(3).hasRunningLap());
  const Rescue outcome = rescue();
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(outcome.path, "");
  EXPECT_TRUE(files_.files.empty());
}

TEST_F(RescueTest, WritesTheRunWithTheLargestLapCountNow) {
  testing::RunBuilder run(run::Units::kMetric, 1.2f);
  run.laps(1, {72.25f, 70.5f}).laps(6, {65.0f, 66.0f, 67.0f});
  // The finish key was never pressed: the report still shows all three laps of car 6.
  ASSERT_FALSE(run.running().finished());
  const Rescue outcome = rescue(run);
  ASSERT_TRUE(outcome.written) << outcome.error;
  EXPECT_EQ(outcome.path, "korvelin-rescue-20261223-210509.txt");
  EXPECT_EQ(files_.files[outcome.path], reportText(run.running()));
  // Car 6 stands second in the lower table, after the empty cell of car 5.
  EXPECT_NE(files_.files[outcome.path].find("\r\n     3   1:07.000       \r\n"), std::string::npos);
}

TEST_F(RescueTest, NeverReplacesAnExistingFile) {
  run_.laps(2, {80});
  files_.files["korvelin-rescue-20261223-210509.txt"] = "earlier";
  const Rescue second = rescue();
  const Rescue third = rescue();
  EXPECT_EQ(second.path, "korvelin-rescue-20261223-210509-2.txt");
  EXPECT_EQ(third.path, "korvelin-rescue-20261223-210509-3.txt");
  EXPECT_EQ(files_.files["korvelin-rescue-20261223-210509.txt"], "earlier");
  EXPECT_EQ(files_.files[second.path], files_.files[third.path]);
}

// A working directory that takes no file, or takes the name but not the text: the rescue goes
// to the state directory, made for it; where neither takes it, the working directory's
// failure is told and no file is left.
TEST_F(RescueTest, FallsBackToTheStateDirectoryAndTellsTheFirstFailure) {
  run_.laps(1, {60});
  files_.state = "/home/op/.local/state/korvelin";
  files_.directories.insert("/home");
  files_.fullDirectories.insert("");
  const Rescue moved = rescue();
  EXPECT_TRUE(moved.written) << moved.error;
  EXPECT_EQ(moved.path, "/home/op/.local/state/korvelin/korvelin-rescue-20261223-210509.txt");
  EXPECT_EQ(files_.madeDirectories,
            (std::vector<std::string>{"/home/op", "/home/op/.local", "/home/op/.local/state",
                                      "/home/op/.local/state/korvelin"}));
  EXPECT_EQ(files_.files.size(), 1u);

  files_.files.clear();
  files_.refusingDirectories.insert(files_.state);
  const Rescue lost = rescue();
  EXPECT_FALSE(lost.written);
  EXPECT_EQ(lost.path, "");
  EXPECT_EQ(lost.error, "Disk full");
  EXPECT_TRUE(files_.files.empty());
}

}  // namespace
}  // namespace korvelin::report
