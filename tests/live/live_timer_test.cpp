// korvelin --live in a pseudo-terminal: the page's address on row 2 of the main menu and the
// timing screen, a crash of korvelin-live that the timing never notices but row 2 tells, and
// the server's end with the timer's.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <fstream>
#include <regex>
#include <thread>

#include "e2e/session_steps.hpp"
#include "support/live_process.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

// The korvelin-live that process parent started, or 0.
pid_t liveChildOf(pid_t parent) {
  DIR* proc = ::opendir("/proc");
  pid_t found = 0;
  while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string pid;
    std::string name;
    std::string state;
    pid_t ppid = 0;
    if (stat >> pid >> name >> state >> ppid && ppid == parent && name == "(korvelin-live)") {
      found = static_cast<pid_t>(std::stol(pid));
    }
  }
  if (proc) ::closedir(proc);
  return found;
}

int portOnRowTwo(const PtySession& session) {
  std::smatch match;
  const std::string row = session.rowText(2);
  if (!std::regex_search(row, match, std::regex(R"(^Live: http://[0-9.]+:(\d+)/ *$)"))) return 0;
  return std::stoi(match[1]);
}

bool waitForJson(int port, const std::string& needle) {
  for (int i = 0; i < 500; ++i) {
    if (support::request(port, "GET", "/standings.json").body.find(needle) != std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(LiveTimerTest, RowTwoShowsThePageAndItsStopAndTheTimingGoesOn) {
  PtySession::Options options;
  options.arguments = {"--live=0"};
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_TRUE(session.waitUntil([&] { return portOnRowTwo(session) > 0; }, kPatience))
      << session.screenText();
  const int port = portOnRowTwo(session);
  EXPECT_TRUE(waitForJson(port, "\"state\":\"waiting\""));

  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  EXPECT_TRUE(session.waitUntil([&] { return portOnRowTwo(session) == port; }, kPatience))
      << session.screenText();
  session.sendKey("F1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.sendKey("F1");
  EXPECT_TRUE(waitForJson(port, "\"identifier\":\"Kart 14\",\"race_position\":1,\"best_position\":1,\"laps\":1,"));
  // With the page, a practice's row 2 also shows its best lap, the address at the row's end.
  const std::string address = "Live: http://";
  EXPECT_TRUE(session.waitUntil(
      [&] {
        const std::string row = session.rowText(2);
        return row.rfind("Best lap: car 1 \xC2\xB7 0:00.", 0) == 0 &&
               row.find(address) != std::string::npos && row.back() == '/';
      },
      kPatience))
      << session.screenText();

  // The server dies: row 2 says so, and the next lap is timed as ever.
  const pid_t live = liveChildOf(session.pid());
  ASSERT_GT(live, 0);
  ::kill(live, SIGKILL);
  ASSERT_TRUE(session.waitForRowContaining(2, "Live stopped: the server ended", kPatience))
      << session.screenText();
  session.sendKey("F1");
  ASSERT_TRUE(session.waitForRowContaining(5, "  2  ", kPatience)) << session.screenText();
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  EXPECT_TRUE(session.waitForRowContaining(2, "Live stopped: the server ended", kPatience))
      << session.screenText();
}

TEST(LiveTimerTest, TheServerEndsWithTheTimerHoweverItEnds) {
  PtySession::Options options;
  options.arguments = {"--live=0"};
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_TRUE(session.waitUntil([&] { return portOnRowTwo(session) > 0; }, kPatience));
  const pid_t live = liveChildOf(session.pid());
  ASSERT_GT(live, 0);
  session.sendSignal(SIGKILL);
  session.waitForExit(kPatience);
  // Orphaned, it would live on under init; it ends instead (a zombie until something reaps it).
  auto ended = [live] {
    std::ifstream stat("/proc/" + std::to_string(live) + "/stat");
    std::string pid;
    std::string name;
    std::string state;
    return !(stat >> pid >> name >> state) || state == "Z";
  };
  for (int i = 0; i < 500 && !ended(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended()) << "korvelin-live " << live << " outlived the timer";
}

}  // namespace
}  // namespace korvelin::e2e
