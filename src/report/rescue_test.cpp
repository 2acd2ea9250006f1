#include "report/rescue.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "report/report.hpp"
#include "support/report_fixtures.hpp"
#include "support/temporary_directory.hpp"

namespace korvelin::report {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class RescueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = support::makeTemporaryDirectory("korvelin-rescue-test-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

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

  fs::path dir_;
  testing::RunBuilder run_{run::Units::kEnglish, 0};
};

TEST_F(RescueTest, NothingIsWrittenWithoutACompletedLap) {
  // A car with a running lap but no completed one has nothing to rescue.
  run_.laps(3, {});
  ASSERT_TRUE(run_.running().car(3).hasRunningLap());
  const RescueOutcome outcome = writeRescueReport(run_.running(), dir_.string(), moment());
  EXPECT_EQ(outcome.path, "");
  EXPECT_EQ(outcome.error, "");
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RescueTest, WritesTheRunWithTheLargestLapCountNow) {
  testing::RunBuilder run(run::Units::kMetric, 1.2f);
  run.laps(1, {72.25f, 70.5f}).laps(6, {65.0f, 66.0f, 67.0f});
  // The finish key was never pressed: the report still shows all three laps of car 6.
  ASSERT_FALSE(run.running().finished());
  const RescueOutcome outcome = writeRescueReport(run.running(), dir_.string(), moment());
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(fs::path(outcome.path), dir_ / "korvelin-rescue-20261223-210509.txt");
  EXPECT_EQ(readFile(outcome.path), reportText(run.running()));
  // Car 6 stands second in the lower table, after the empty cell of car 5.
  EXPECT_NE(readFile(outcome.path).find("\r\n     3   1:07.000       \r\n"), std::string::npos);
}

TEST_F(RescueTest, NeverReplacesAnExistingFile) {
  run_.laps(2, {80});
  {
    std::ofstream existing(dir_ / "korvelin-rescue-20261223-210509.txt");
    existing << "earlier";
  }
  const RescueOutcome second = writeRescueReport(run_.running(), dir_.string(), moment());
  const RescueOutcome third = writeRescueReport(run_.running(), dir_.string(), moment());
  EXPECT_EQ(fs::path(second.path), dir_ / "korvelin-rescue-20261223-210509-2.txt");
  EXPECT_EQ(fs::path(third.path), dir_ / "korvelin-rescue-20261223-210509-3.txt");
  EXPECT_EQ(readFile(dir_ / "korvelin-rescue-20261223-210509.txt"), "earlier");
  EXPECT_EQ(readFile(second.path), readFile(third.path));
}

TEST_F(RescueTest, AFailureIsToldInTheReportsWords) {
  run_.laps(1, {60});
  const RescueOutcome outcome =
      writeRescueReport(run_.running(), (dir_ / "missing").string(), moment());
  EXPECT_EQ(outcome.path, "");
  EXPECT_EQ(outcome.error, "Path not found");
}

TEST_F(RescueTest, ARescueCutShortLeavesNoHalfFile) {
  std::vector<float> laps;
  for (int lap = 0; lap < 150; ++lap) laps.push_back(60.0f + static_cast<float>(lap % 9));
  run_.laps(1, laps);
  // The child's file size limit stops the rescue part of the way, as a full disk does.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit limit{2000, 2000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
    const RescueOutcome outcome = writeRescueReport(run_.running(), dir_, moment());
    ::_exit(outcome.error == "Disk full" && outcome.path.empty() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the rescue did not fail with \"Disk full\"";
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace korvelin::report
