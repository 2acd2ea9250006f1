// korvelin --live in a pseudo-terminal: the page's address on row 2 of the main menu and the
// timing screen, a crash of korvelin-live that the timing never notices but row 2 tells, the
// server's end with the timer's, the page bound to its own timer's journal wherever it is,
// the coming session before the start key, and the page back on its port after a resume.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "e2e/session_steps.hpp"
#include "support/live_process.hpp"
#include "support/pty_session.hpp"
#include "support/temporary_directory.hpp"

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

namespace fs = std::filesystem;

std::string standingsOf(int port) { return support::request(port, "GET", "/standings.json").body; }

// The followed journal's name in a standings document; empty for none.
std::string journalOf(const std::string& json) {
  std::smatch match;
  if (!std::regex_search(json, match, std::regex(R"re("journal":"([^"]*)")re"))) return {};
  return match[1];
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> journalsIn(const fs::path& directory) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (entry.path().filename().string().rfind("korvelin-journal-", 0) == 0) found.push_back(entry);
  }
  return found;
}

// Whether nothing listens on port any more, waiting a while for it.
bool portFreed(int port) {
  for (int i = 0; i < 500; ++i) {
    if (!support::Connection(port, std::chrono::milliseconds(200)).connected()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// One lap of car on the timing screen: two presses 0.3 s apart.
void timeOneLap(PtySession& session, int car) {
  const std::string key = "F" + std::to_string(car);
  session.sendKey(key);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.sendKey(key);
}

const std::string kKartWithOneLap =
    "\"car\":1,\"identifier\":\"Kart 14\",\"race_position\":1,\"best_position\":1,\"laps\":1,";

// Killed in a run with the page and the feed, the program started again and answered Y: the
// page and the feed come back on the very ports the phones and scoreboards were using, with
// the run as it was.
TEST(LiveTimerTest, AResumeAfterAKillServesTheRunAgainOnTheSamePorts) {
  const fs::path directory = support::makeTemporaryDirectory("korvelin-live-resume-");
  ASSERT_FALSE(directory.empty());
  PtySession::Options options;
  options.directory = directory.string();
  options.arguments = {"--live=0", "--rmonitor=0"};
  int page = 0;
  int feed = 0;
  {
    PtySession session(options);
    ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
    const std::regex both(R"(^Live: http://[0-9.]+:(\d+)/  RMonitor: [0-9.]+:(\d+) *$)");
    std::smatch match;
    std::string row;
    ASSERT_TRUE(session.waitUntil(
        [&] { return std::regex_search(row = session.rowText(2), match, both); }, kPatience))
        << session.screenText();
    page = std::stoi(match[1]);
    feed = std::stoi(match[2]);
    ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
    ASSERT_NO_FATAL_FAILURE(startRun(session));
    timeOneLap(session, 1);
    ASSERT_TRUE(waitForJson(page, kKartWithOneLap)) << standingsOf(page);
    const std::vector<fs::path> journals = journalsIn(directory);
    ASSERT_EQ(journals.size(), 1u);
    const std::string line = " live " + std::to_string(page) + " " + std::to_string(feed) + "\n";
    EXPECT_NE(fileText(journals[0]).find(line), std::string::npos) << fileText(journals[0]);
    session.sendSignal(SIGKILL);
    ASSERT_TRUE(session.waitForExit(kPatience).has_value());
  }
  ASSERT_TRUE(portFreed(page)) << "the server outlived its timer";
  ASSERT_TRUE(portFreed(feed));

  options.arguments = {};
  PtySession session(options);
  ASSERT_TRUE(session.waitForRowContaining(10, "  Resume the interrupted run of ", kPatience))
      << session.screenText();
  session.send("y\r");
  ASSERT_TRUE(session.waitUntil([&] { return portOnRowTwo(session) == page; }, kPatience))
      << session.screenText();
  const std::string json = standingsOf(page);
  EXPECT_NE(json.find(kKartWithOneLap), std::string::npos) << json;
  EXPECT_NE(json.find("\"state\":\"running\""), std::string::npos) << json;
  EXPECT_EQ(journalOf(json), journalsIn(directory).at(0).filename().string());
  support::Connection scoreboard(feed);
  EXPECT_TRUE(scoreboard.connected()) << "the feed is back on port " << feed;
  // The run goes on, and the page with it.
  session.sendKey("F1");
  EXPECT_TRUE(waitForJson(page, "\"identifier\":\"Kart 14\",\"race_position\":1,\"best_position\":1,\"laps\":2,"))
      << standingsOf(page);
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit(kPatience).has_value());
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

// Two timers in one folder: each page shows its own timer's run, whichever journal is newer.
TEST(LiveTimerTest, TwoTimersInOneFolderEachKeepTheirOwnPage) {
  const fs::path directory = support::makeTemporaryDirectory("korvelin-live-two-");
  ASSERT_FALSE(directory.empty());
  PtySession::Options options;
  options.directory = directory.string();
  options.arguments = {"--live=0"};
  PtySession first(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(first));
  ASSERT_TRUE(first.waitUntil([&] { return portOnRowTwo(first) > 0; }, kPatience));
  const int firstPort = portOnRowTwo(first);
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(first, {{1, "Kart 14"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(first));
  timeOneLap(first, 1);
  ASSERT_TRUE(waitForJson(firstPort, kKartWithOneLap)) << standingsOf(firstPort);
  const std::string firstJournal = journalOf(standingsOf(firstPort));
  ASSERT_FALSE(firstJournal.empty());

  PtySession second(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(second));
  ASSERT_TRUE(second.waitUntil([&] { return portOnRowTwo(second) > 0; }, kPatience));
  const int secondPort = portOnRowTwo(second);
  ASSERT_NE(secondPort, firstPort);
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(second, {{2, "Blue 7"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(second));
  second.sendKey("F2");
  ASSERT_TRUE(waitForJson(secondPort, "\"identifier\":\"Blue 7\"")) << standingsOf(secondPort);
  const std::string secondJournal = journalOf(standingsOf(secondPort));
  EXPECT_NE(secondJournal, firstJournal);
  EXPECT_EQ(standingsOf(secondPort).find("Kart 14"), std::string::npos);

  // The newer journal is the second's; the first page goes on with the first run.
  first.sendKey("F1");
  ASSERT_TRUE(waitForJson(firstPort, "\"identifier\":\"Kart 14\",\"race_position\":1,\"best_position\":1,\"laps\":2,"))
      << standingsOf(firstPort);
  const std::string json = standingsOf(firstPort);
  EXPECT_EQ(journalOf(json), firstJournal);
  EXPECT_EQ(json.find("Blue 7"), std::string::npos) << json;
  first.sendSignal(SIGKILL);
  second.sendSignal(SIGKILL);
  ASSERT_TRUE(first.waitForExit(kPatience).has_value());
  ASSERT_TRUE(second.waitForExit(kPatience).has_value());
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

// A working directory that takes no journal: the page follows the one in the state directory.
TEST(LiveTimerTest, TheJournalInTheStateDirectoryIsFollowed) {
  const fs::path state = support::makeTemporaryDirectory("korvelin-live-state-");
  ASSERT_FALSE(state.empty());
  PtySession::Options options;
  options.arguments = {"--live=0"};
  options.environment = {{"XDG_STATE_HOME", state.string()}};
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_TRUE(session.waitUntil([&] { return portOnRowTwo(session) > 0; }, kPatience));
  const int port = portOnRowTwo(session);
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
  // Permissions do not stop root; a directory that no longer exists stops everyone.
  if (::geteuid() == 0) {
    fs::remove_all(session.directory());
  } else {
    fs::permissions(session.directory(), fs::perms::owner_read | fs::perms::owner_exec);
  }
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  timeOneLap(session, 1);
  ASSERT_TRUE(session.waitForRowContaining(2, "Journal: ", kPatience)) << session.screenText();
  const std::vector<fs::path> journals = journalsIn(state / "korvelin");
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_TRUE(waitForJson(port, kKartWithOneLap)) << standingsOf(port);
  EXPECT_EQ(journalOf(standingsOf(port)), journals[0].filename().string());
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit(kPatience).has_value());
  std::error_code gone;  // removed, for root
  fs::permissions(session.directory(), fs::perms::owner_all, gone);
  if (!::testing::Test::HasFailure()) fs::remove_all(state);
}

// From the timing screen's entry to the start key the page shows the coming session: its
// kind and length, the units, the track length and the named cars; again after a finish.
TEST(LiveTimerTest, TheComingSessionIsShownBeforeTheStartKey) {
  PtySession::Options options;
  options.arguments = {"--live=0", "--race", "3laps"};
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session, "i"));
  ASSERT_TRUE(session.waitUntil([&] { return portOnRowTwo(session) > 0; }, kPatience));
  const int port = portOnRowTwo(session);
  EXPECT_TRUE(waitForJson(port, "\"state\":\"waiting\""));
  session.send("7");
  ASSERT_TRUE(session.waitForRowContaining(10, "Enter track length in miles", kPatience))
      << session.screenText();
  session.send("0.75\r");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}, {3, "Blue 7"}}));
  ASSERT_TRUE(waitForJson(port, "\"state\":\"ready\"")) << standingsOf(port);
  std::string json = standingsOf(port);
  for (const char* part :
       {"\"journal\":null", "\"units\":\"english\"", "\"track_length\":0.75",
        "\"session\":{\"kind\":\"laps\",\"length\":\"3laps\",\"seconds\":null,\"laps\":3}",
        "{\"position\":1,\"car\":1,\"identifier\":\"Kart 14\"",
        "{\"position\":2,\"car\":3,\"identifier\":\"Blue 7\""}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
  }
  EXPECT_EQ(json.find("\"car\":2,"), std::string::npos) << "a car without a name: " << json;

  ASSERT_NO_FATAL_FAILURE(startRun(session));
  ASSERT_TRUE(waitForJson(port, "\"state\":\"running\"")) << standingsOf(port);
  EXPECT_FALSE(journalOf(standingsOf(port)).empty());
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience));
  ASSERT_TRUE(waitForJson(port, "\"state\":\"finished\"")) << standingsOf(port);
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {}));
  ASSERT_TRUE(waitForJson(port, "\"state\":\"ready\"")) << standingsOf(port);
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit(kPatience).has_value());
}

// korvelin --live --event FILE --run NAME: korvelin-live gets the event file, heads the page
// with the run on track and the next, and serves the day's sheet once the run is in.
TEST(LiveTimerTest, ARunOfTheDayIsOnThePageAndInTheDaysSheet) {
  const fs::path directory = support::makeTemporaryDirectory("korvelin-live-day-");
  ASSERT_FALSE(directory.empty());
  std::ofstream(directory / "day.toml") << "meeting = \"Club day\"\n"
                                           "[[class]]\nname = \"Junior\"\n"
                                           "cars = [\"1 Amy\", \"2 Ben\"]\n"
                                           "[[run]]\nname = \"Junior heat 1\"\nkind = \"heat\"\n"
                                           "session = \"3laps\"\nclasses = [\"Junior\"]\n"
                                           "[[run]]\nname = \"Junior heat 2\"\nkind = \"heat\"\n"
                                           "session = \"3laps\"\nclasses = [\"Junior\"]\n"
                                           "[points]\ntable = [10, 8]\n";
  PtySession::Options options;
  options.directory = directory.string();
  options.arguments = {"--live=0", "--event", "day.toml", "--run", "Junior heat 1"};
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_TRUE(session.waitUntil([&] { return portOnRowTwo(session) > 0; }, kPatience));
  const int port = portOnRowTwo(session);
  EXPECT_TRUE(waitForJson(
      port, "\"meeting\":{\"name\":\"Club day\",\"on\":null,\"next\":\"Junior heat 1\","))
      << standingsOf(port);
  EXPECT_NE(standingsOf(port).find("\"title\":\"Club day - Junior heat 1\""), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  EXPECT_TRUE(waitForJson(port, "\"on\":\"Junior heat 1\",\"next\":\"Junior heat 2\""))
      << standingsOf(port);
  session.sendKey("F2");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.sendKey("F2");
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience));
  EXPECT_TRUE(waitForJson(port, "\"on\":null,\"next\":\"Junior heat 2\"")) << standingsOf(port);
  const support::Response sheet = support::request(port, "GET", "/meeting");
  EXPECT_EQ(sheet.status, 200);
  EXPECT_NE(sheet.body.find("Points after Junior heat 1"), std::string::npos) << sheet.body;
  EXPECT_NE(sheet.body.find("2 Ben"), std::string::npos);
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit(kPatience).has_value());
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

}  // namespace
}  // namespace korvelin::e2e
