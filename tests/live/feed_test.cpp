// korvelin-live --rmonitor over a real TCP connection while korvelin times a race in a
// pseudo-terminal: every record the feed sends checked against the protocol, and what a
// scoreboard rebuilds from them equal to the race worked out by hand from the journal's presses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include <thread>

#include "e2e/session_steps.hpp"
#include "support/live_process.hpp"
#include "support/pty_session.hpp"
#include "support/rmonitor_reader.hpp"

namespace korvelin::e2e {
namespace {

namespace fs = std::filesystem;
using testing::RmonitorScoreboard;

// A scoreboard on a connection: reads what arrives until a condition holds on what it has.
struct Listener {
  explicit Listener(int port) : connection(port, std::chrono::milliseconds(200)) {}

  bool readUntil(const std::function<bool()>& condition, double seconds = kPatience) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      char buffer[4096];
      const ssize_t count = ::recv(connection.fd(), buffer, sizeof buffer, 0);
      if (count == 0) return false;
      if (count > 0) {
        text.append(buffer, static_cast<std::size_t>(count));
        if (!board.take(std::string_view(buffer, static_cast<std::size_t>(count)))) return false;
      }
    }
    return true;
  }
  int passings(const std::string& car) const {
    const auto it = board.competitors().find(car);
    return it == board.competitors().end() ? 0 : it->second.passings;
  }

  support::Connection connection;
  RmonitorScoreboard board;
  std::string text;
};

std::string newestJournal(const std::string& directory) {
  std::string newest;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("korvelin-journal-", 0) == 0 && name > newest) newest = name;
  }
  return newest.empty() ? "" : directory + "/" + newest;
}

std::string journalText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each car's presses and the start, in hundredths of a second as the journal's lines give
// them: the figures a person works the race out from.
struct JournalPresses {
  long start = 0;
  std::map<std::string, std::vector<long>> cars;
};

long hundredths(const std::string& field) {
  const std::size_t point = field.find('.');
  long value = std::stol(field.substr(0, point)) * 100;
  if (point != std::string::npos) {
    const std::string decimals = (field.substr(point + 1) + "00").substr(0, 2);
    value += std::stol(decimals);
  }
  return value;
}

JournalPresses journalPresses(const std::string& path) {
  JournalPresses presses;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string time;
    std::string event;
    fields >> time >> event;
    if (event == "start") {
      std::string clock;
      fields >> clock;
      presses.start = hundredths(clock);
    } else if (event == "press") {
      std::string car;
      std::string clock;
      fields >> car >> clock;
      presses.cars[car].push_back(hundredths(clock));
    } else if (event == "withdraw") {
      ADD_FAILURE() << "this race has no withdrawal: " << line;
    }
  }
  return presses;
}

// What a board must show of car, worked out from its presses: every lap the time between two
// presses, the best the first of the fastest, the total from F9 to its last press, and the
// positions the race gave it. Times within 5 ms: the board's thousandths stand for the
// journal's hundredths, which single precision holds to a few milliseconds.
void expectCar(const RmonitorScoreboard& board, const JournalPresses& presses,
               const std::string& car, int racePosition, int bestPosition, bool lastLap) {
  SCOPED_TRACE("car " + car);
  ASSERT_EQ(board.competitors().count(car), 1u);
  const testing::RmonitorCompetitor& c = board.competitors().at(car);
  const std::vector<long>& clocks = presses.cars.at(car);
  const int laps = static_cast<int>(clocks.size()) - 1;
  int bestLap = 1;
  for (int lap = 2; lap <= laps; ++lap) {
    if (clocks[lap] - clocks[lap - 1] < clocks[bestLap] - clocks[bestLap - 1]) bestLap = lap;
  }
  auto near = [](const std::string& field, long expected) {
    const std::optional<double> seconds = testing::rmonitorSeconds(field);
    return seconds && std::abs(*seconds - expected / 100.0) < 0.005;
  };
  EXPECT_EQ(c.racePosition, racePosition);
  EXPECT_EQ(c.bestPosition, bestPosition);
  EXPECT_EQ(c.laps, laps);
  EXPECT_EQ(c.bestLap, bestLap);
  EXPECT_TRUE(near(c.bestTime, clocks[bestLap] - clocks[bestLap - 1])) << c.bestTime;
  EXPECT_TRUE(near(c.totalTime, clocks.back() - presses.start)) << c.totalTime;
  if (lastLap) {
    EXPECT_TRUE(near(c.lastLapTime, clocks[laps] - clocks[laps - 1])) << c.lastLapTime;
    EXPECT_TRUE(near(c.lastPassingTotal, clocks.back() - presses.start)) << c.lastPassingTotal;
  }
}

// The best-lap places of cars 1 and 2 from their presses: the faster best lap first.
std::pair<int, int> bestPlaces(const JournalPresses& presses) {
  auto best = [&](const std::string& car) {
    const std::vector<long>& clocks = presses.cars.at(car);
    long fastest = clocks[1] - clocks[0];
    for (std::size_t i = 2; i < clocks.size(); ++i) fastest = std::min(fastest, clocks[i] - clocks[i - 1]);
    return fastest;
  };
  return best("1") <= best("2") ? std::pair{1, 2} : std::pair{2, 1};
}

TEST(LiveFeedTest, AScoreboardFollowsARaceTimedInTheTerminal) {
  PtySession::Options options;
  options.arguments = {"--race", "2laps"};
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}, {2, "Blue 7"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  std::string journal;
  ASSERT_TRUE(session.waitUntil([&] { return !(journal = newestJournal(session.directory())).empty(); },
                                kPatience));
  {
    std::ifstream in(journal);
    std::string header;
    std::string setUp;
    std::getline(in, header);
    std::getline(in, setUp);
    EXPECT_EQ(header, "korvelin-journal 4");
    EXPECT_EQ(setUp.substr(setUp.size() - 7), " laps 2") << setUp;
  }

  support::LiveProcess live(KORVELIN_LIVE_BINARY, session.directory(), {"--rmonitor=0"});
  ASSERT_GT(live.feedPort(), 0);
  Listener first(live.feedPort());
  ASSERT_TRUE(first.connection.connected());
  ASSERT_TRUE(first.readUntil([&] { return first.board.heartbeat().has_value(); })) << first.board.error();
  EXPECT_EQ(first.board.run(), "Race 2laps");
  EXPECT_EQ(first.board.heartbeat()->fields[0], "2");  // Laps to go.
  EXPECT_EQ(first.board.heartbeat()->fields[4], "Green ");

  // Each press reaches the scoreboard as a passing.
  auto press = [&](const char* key, const std::string& car) {
    const int before = first.passings(car);
    session.sendKey(key);
    return first.readUntil([&] { return first.passings(car) > before; });
  };
  ASSERT_TRUE(press("F1", "1")) << first.board.error();
  ASSERT_TRUE(press("F2", "2")) << first.board.error();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(press("F1", "1")) << first.board.error();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(press("F2", "2")) << first.board.error();
  // One lap each, car 1's ended first: it leads.
  JournalPresses presses = journalPresses(journal);
  auto [best1, best2] = bestPlaces(presses);
  expectCar(first.board, presses, "1", 1, best1, true);
  expectCar(first.board, presses, "2", 2, best2, true);

  // A scoreboard that connects mid-race gets the whole state at once.
  Listener late(live.feedPort());
  ASSERT_TRUE(late.readUntil([&] { return late.board.heartbeat().has_value(); })) << late.board.error();
  expectCar(late.board, presses, "1", 1, best1, false);
  expectCar(late.board, presses, "2", 2, best2, false);
  EXPECT_EQ(late.board.heartbeat()->fields[0], "1");

  // Car 2 takes the flag on its second lap, car 1 finishes behind it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(press("F2", "2")) << first.board.error();
  // The clock counts hundredths: apart, so that car 2 crossed first.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(press("F1", "1")) << first.board.error();
  ASSERT_TRUE(first.readUntil([&] {
    return first.board.heartbeat() && first.board.heartbeat()->fields[4] == "Finish";
  })) << first.text;
  // Car 2 took the flag first: it wins, car 1 is second, both on two laps.
  presses = journalPresses(journal);
  std::tie(best1, best2) = bestPlaces(presses);
  expectCar(first.board, presses, "1", 2, best1, true);
  expectCar(first.board, presses, "2", 1, best2, true);
  EXPECT_EQ(first.board.competitors().at("2").racePosition, 1) << first.text << journalText(journal);
  EXPECT_TRUE(late.readUntil([&] { return late.board.competitors().at("1").passings == 1; }))
      << late.board.error();
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience));

  // The next run is a new journal: the scoreboards are reset and get its state.
  const int resets = first.board.resets();
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {}));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // A journal's name has the second.
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  ASSERT_TRUE(first.readUntil([&] { return first.board.resets() > resets; })) << first.text;
  EXPECT_FALSE(first.board.competitors().at("1").laps.has_value()) << first.text;
  EXPECT_EQ(first.board.run(), "Race 2laps");
}

TEST(LiveFeedTest, TheTimersLiveServerFeedsTheScoreboardsWithRmonitor) {
  PtySession::Options options;
  options.arguments = {"--race", "10min", "--live=0", "--rmonitor=0"};
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  // Both ports the system picked, on row 2: the page's and, beside it, the feed's.
  ASSERT_TRUE(session.waitForRowContaining(2, "RMonitor: ", kPatience)) << session.screenText();
  std::smatch ports;
  const std::string row = session.rowTrimmed(2);
  ASSERT_TRUE(std::regex_match(row, ports, std::regex(R"(Live: http://[0-9.]+:(\d+)/  RMonitor: [0-9.]+:(\d+))"))) << row;
  EXPECT_GT(std::stoi(ports[1]), 0);
  const int port = std::stoi(ports[2]);
  EXPECT_GT(port, 0);
  EXPECT_NE(port, std::stoi(ports[1]));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{3, "Red 9"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  Listener board(port);
  ASSERT_TRUE(board.connection.connected());
  ASSERT_TRUE(board.readUntil([&] { return board.board.heartbeat().has_value(); })) << board.board.error();
  EXPECT_EQ(board.board.run(), "Race 10min");
  EXPECT_EQ(board.board.competitors().at("3").lastName, "Red 9");
  session.sendKey("F3");
  EXPECT_TRUE(board.readUntil([&] { return board.passings("3") == 1; })) << board.text;
}

}  // namespace
}  // namespace korvelin::e2e
