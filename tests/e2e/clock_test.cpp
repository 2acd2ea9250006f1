// The clock through the real program: a press is timed when it arrives, also while the
// journal's sync is slow; a step of the system's time of day or a change of summer time in the
// middle of a lap changes no lap, no running lap and no elapsed time; and the waits go on
// working on a clock that stands still.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/session_steps.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string journalText(const std::string& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind("korvelin-journal-", 0) == 0)
      return fileText(entry.path());
  }
  return {};
}

// The clock values of each car's presses in a journal, in the order written.
std::map<int, std::vector<double>> journalPresses(const std::string& text) {
  std::map<int, std::vector<double>> presses;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string time, word;
    int car = 0;
    double clock = 0;
    if (fields >> time >> word >> car >> clock && word == "press") presses[car].push_back(clock);
  }
  return presses;
}

// Whether car 1 has completed its first lap: its running lap has moved down to row 5.
bool lapDone(const PtySession& session) { return matches(lapTextAt(session, 5, 6), " #:%#.000"); }

std::string asanOptions() {
  const char* given = std::getenv("ASAN_OPTIONS");
  return std::string(given != nullptr && *given ? std::string(given) + ":" : "") +
         "verify_asan_link_order=0";
}

// A journal sync slowed to 150 ms: car 2, pressed 20 ms after car 1 completed its lap, comes
// while the sync that lap asked for is under way, and is still timed when it arrived.
TEST(ClockE2e, APressDuringASlowSyncKeepsItsArrivalTime) {
  PtySession::Options options;
  options.environment = {{"LD_PRELOAD", KORVELIN_SLOW_SYNC_SHIM},
                         {"KORVELIN_SLOW_SYNC_MS", "150"},
                         {"ASAN_OPTIONS", asanOptions()}};
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}, {2, "Blue 7"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  using Clock = std::chrono::steady_clock;
  auto pressAt = [&](const char* key) {
    const Clock::time_point at = Clock::now();
    session.sendKey(key);
    return at;
  };
  pressAt("F1");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  pressAt("F2");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // Car 1's lap is written at once, and its sync starts as the program waits again, a
  // millisecond or so later; car 2 comes while that sync runs.
  const Clock::time_point first = pressAt("F1");
  std::this_thread::sleep_until(first + std::chrono::milliseconds(20));
  const Clock::time_point second = pressAt("F2");
  std::map<int, std::vector<double>> presses;
  ASSERT_TRUE(session.waitUntil(
      [&] {
        presses = journalPresses(journalText(session.directory()));
        return presses[1].size() == 2 && presses[2].size() == 2;
      },
      kPatience))
      << journalText(session.directory());
  const double sent = std::chrono::duration<double>(second - first).count();
  const double timed = presses[2][1] - presses[1][1];
  // Within a hundredth and a little for the terminal, far from the sync's 150 ms.
  EXPECT_NEAR(timed, sent, 0.03) << journalText(session.directory());
}

// The time of day a faked clock gives the program: libfaketime holds every clock of the
// program (the time of day and the clocks that are never set alike) at the moment written in
// a file, and the step shim before it adds a step to the time of day alone.
class FakedClock {
 public:
  FakedClock(std::string zone, time_t start) : zone_(std::move(zone)), start_(start) {
    const std::string base = (fs::temp_directory_path() /
                              ("korvelin-clock-" + std::to_string(::getpid()) + "-" +
                               std::to_string(reinterpret_cast<std::uintptr_t>(this))))
                                 .string();
    timePath_ = base + ".time";
    stepPath_ = base + ".step";
    set(0);
    step(0);
  }
  ~FakedClock() {
    std::error_code ignored;
    for (const std::string& path : {timePath_, stepPath_, timePath_ + ".new", stepPath_ + ".new"})
      fs::remove(path, ignored);
  }
  FakedClock(const FakedClock&) = delete;
  FakedClock& operator=(const FakedClock&) = delete;

  // Every clock stands at the start plus seconds until it is set again.
  void set(int seconds) { write(timePath_, localText(start_ + seconds)); }
  // From now on the system's time of day reads seconds more (or fewer).
  void step(int seconds) { write(stepPath_, std::to_string(seconds) + "\n"); }

  PtySession::Options options() const {
    PtySession::Options o;
    o.environment = {{"LD_PRELOAD", std::string(KORVELIN_CLOCK_STEP_SHIM) + ":" + kFakeTime},
                     {"FAKETIME_TIMESTAMP_FILE", timePath_},
                     {"FAKETIME_NO_CACHE", "1"},
                     {"NO_FAKE_STAT", "1"},
                     {"KORVELIN_CLOCK_STEP_FILE", stepPath_},
                     {"TZ", zone_},
                     {"ASAN_OPTIONS", asanOptions()}};
    return o;
  }

 private:
  // The file is replaced in one step, so that a reader never sees half of it.
  static void write(const std::string& path, const std::string& text) {
    {
      std::ofstream out(path + ".new", std::ios::trunc);
      out << text;
    }
    fs::rename(path + ".new", path);
  }

  // libfaketime reads the moment as a local time of the program's zone.
  std::string localText(time_t moment) const {
    const char* before = std::getenv("TZ");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("TZ", zone_.c_str(), 1);
    ::tzset();
    tm local{};
    localtime_r(&moment, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S\n", &local);
    if (before != nullptr) {
      ::setenv("TZ", saved.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    return text;
  }

  std::string zone_;
  time_t start_;
  std::string timePath_;
  std::string stepPath_;
};

struct StepCase {
  const char* name;
  const char* zone;
  time_t start;      // F9, in seconds since the epoch
  double startClock;  // the time of day of F9 as the journal holds it
  int step;          // the step of the time of day in the middle of the lap
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class ClockStep : public ::testing::TestWithParam<StepCase> {};

// F9, car 1 starts a lap 3 s later and car 2 at 5 s; at 6 s the time of day steps (or summer
// time begins at 01:00 UTC); car 1 ends its lap at 13 s. The running lap, the elapsed time,
// the lap and every clock value in the journal are as if nothing had happened.
TEST_P(ClockStep, InTheMiddleOfALapChangesNoLap) {
  const StepCase c = GetParam();
  FakedClock clock(c.zone, c.start);
  PtySession session(clock.options());
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}, {2, "Blue 7"}}));
  session.sendKey("F9");
  ASSERT_TRUE(session.waitUntil(
      [&] { return session.rowText(25).find("Initiz") == std::string::npos; }, kPatience))
      << session.screenText();
  clock.set(3);
  session.sendKey("F1");
  ASSERT_TRUE(waitForRunningLap(session, 4, 6, 0)) << session.screenText();
  clock.set(5);
  session.sendKey("F2");
  ASSERT_TRUE(waitForRunningLap(session, 4, 23, 0)) << session.screenText();
  clock.step(c.step);
  clock.set(8);
  // Car 2's key wakes the program at once; the refresh that follows shows what runs.
  ASSERT_TRUE(session.waitUntil(
      [&] {
        return secondsOfText(session.rowText(24).substr(17)) == 8 &&
               secondsOfText(lapTextAt(session, 4, 6)) == 5;
      },
      kPatience))
      << session.screenText();
  EXPECT_EQ(secondsOfText(lapTextAt(session, 4, 23)), 3) << session.screenText();
  clock.set(13);
  session.sendKey("F1");
  ASSERT_TRUE(session.waitUntil([&] { return lapDone(session); }, kPatience))
      << session.screenText();
  EXPECT_EQ(lapTextAt(session, 4, 6), " 0:10.000") << session.screenText();
  clock.set(14);
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();

  const std::string journal = journalText(session.directory());
  const auto presses = journalPresses(journal);
  ASSERT_EQ(presses.count(1), 1u) << journal;
  EXPECT_EQ(presses.at(1), (std::vector<double>{c.startClock + 3, c.startClock + 13})) << journal;
  EXPECT_EQ(presses.at(2), std::vector<double>{c.startClock + 5}) << journal;
  std::ostringstream finish;
  finish << " finish " << c.startClock + 14 << "\n";
  EXPECT_NE(journal.find(finish.str()), std::string::npos) << journal;
}

// 2026-12-23 10:00:00 UTC, and 2026-03-29 00:59:50 UTC, ten seconds before the clocks of
// London go forward to 02:00 BST.
constexpr time_t kMorning = 1798020000;
constexpr time_t kBeforeSummerTime = 1774745990;

INSTANTIATE_TEST_SUITE_P(
    Steps, ClockStep,
    ::testing::Values(StepCase{"forward_5s", "UTC", kMorning, 36000, 5},
                      StepCase{"back_5s", "UTC", kMorning, 36000, -5},
                      StepCase{"summer_time_begins", "Europe/London", kBeforeSummerTime, 3590, 0}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Every clock standing still: a lone ESC is still settled after its delay, since the system's
// own timeout tells that the terminal stayed silent that long, and the quit question comes;
// also after the time of day has stepped back.
TEST(ClockE2e, TheWaitsWorkOnAClockThatStandsStill) {
  FakedClock clock("UTC", kMorning);
  PtySession session(clock.options());
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  session.sendKey("Esc");
  ASSERT_TRUE(session.waitForRow(11, "  Really want to quit (Y/N)?", kPatience))
      << session.screenText();
  session.send("n\r");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  // The time of day steps back a minute: the menu still answers its keys.
  clock.step(-60);
  session.sendKey("Esc");
  ASSERT_TRUE(session.waitForRow(11, "  Really want to quit (Y/N)?", kPatience))
      << session.screenText();
}

}  // namespace
}  // namespace korvelin::e2e
