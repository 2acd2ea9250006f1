// A short timing run for real, its report on disk, a run across midnight under a faked clock,
// and a walk through the help menu and an information page, all on a real terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/session_steps.hpp"
#include "frame/main_screens.hpp"
#include "frame/maker.hpp"
#include "help/help_texts.hpp"
#include "report/report.hpp"
#include "support/expected_report.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

constexpr std::string_view kLapText = " #:%#.###";
constexpr std::string_view kRunningLap = " #:%#.000";

std::string padded(std::string_view text, std::size_t width = 80) {
  std::string result(text);
  result.resize(width, ' ');
  return result;
}

// One completed lap as the screen shows it: the lap text at the car's column and the lap
// number in the three columns that end two before it.
struct ShownLap {
  std::string number;
  std::string text;
};

ShownLap lapAt(const PtySession& session, int row, int column) {
  return {session.rowText(row).substr(static_cast<std::size_t>(column - 6), 3),
          lapTextAt(session, row, column)};
}

// Presses a car's key once the running lap at row, column has counted a whole second, and waits
// until the lap shows completed on that row; returns what the row shows.
ShownLap completeLap(PtySession& session, const std::string& key, int row, int column, int lap) {
  EXPECT_TRUE(waitForRunningLap(session, row, column, 1)) << session.screenText();
  session.sendKey(key);
  const std::string number = (lap < 10 ? "  " : " ") + std::to_string(lap);
  EXPECT_TRUE(
      session.waitUntil([&] { return lapAt(session, row, column).number == number; }, kPatience))
      << session.screenText();
  // The next lap runs on the row below from the moment the lap ended.
  EXPECT_TRUE(session.waitUntil(
      [&] { return matches(lapTextAt(session, row + 1, column), kRunningLap); }, kPatience))
      << session.screenText();
  return lapAt(session, row, column);
}

// The short run of the tests below: car 1 (F1) does two laps, car 5 (F5) one, each a second or
// more. Returns the laps as shown, car 1's first; started runs once both cars' laps run.
std::vector<ShownLap> shortRun(PtySession& session, const std::function<void()>& started = {}) {
  std::vector<ShownLap> laps;
  startRun(session);
  if (::testing::Test::HasFatalFailure()) return laps;
  session.sendKey("F1");
  EXPECT_TRUE(
      session.waitUntil([&] { return matches(lapTextAt(session, 4, 6), kRunningLap); }, kPatience))
      << session.screenText();
  session.sendKey("F5");
  EXPECT_TRUE(
      session.waitUntil([&] { return matches(lapTextAt(session, 14, 6), kRunningLap); }, kPatience))
      << session.screenText();
  if (started) started();
  laps.push_back(completeLap(session, "F1", 4, 6, 1));
  laps.push_back(completeLap(session, "F1", 5, 6, 2));
  laps.push_back(completeLap(session, "F5", 14, 6, 1));
  return laps;
}

TEST(TimingE2e, ShortRunShowsLapsAndRunningLapsInTheirRowsAndColumns) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(
      enterTimingScreen(session, {{1, "Kart 14"}, {5, "Blue 7"}, {2, "Thunderbolt 99X"}}));
  // Headings cut to 8 characters; the legend labels F1 to F8, F9 and F10.
  EXPECT_EQ(session.rowText(3).substr(0, 30), " Lap Kart 14      Lap Thunderb");
  EXPECT_EQ(session.rowText(13).substr(0, 13), " Lap Blue 7  ");
  EXPECT_EQ(session.rowTrimmed(24), kElapsedLabel);
  EXPECT_NE(session.rowText(25).find("Initiz"), std::string::npos) << session.rowText(25);
  EXPECT_NE(session.rowText(25).find("Quit"), std::string::npos) << session.rowText(25);

  const std::vector<ShownLap> laps = shortRun(session);
  ASSERT_EQ(laps.size(), 3u);
  for (const ShownLap& lap : laps) {
    EXPECT_TRUE(matches(lap.text, kLapText)) << "[" << lap.text << "]";
    // Pressed a second or more after the lap began; a lap text is cut, so at least 0:01.000.
    EXPECT_GE(secondsOfText(lap.text), 1.0) << lap.text;
  }
  EXPECT_EQ(laps[0].number, "  1");
  EXPECT_EQ(laps[1].number, "  2");
  EXPECT_EQ(laps[2].number, "  1");
  // Car 1's laps on rows 4 and 5 with its running lap on row 6; car 5's lap on row 14 with the
  // running lap on row 15; nothing in the columns of cars that were never pressed.
  EXPECT_EQ(lapTextAt(session, 4, 6), laps[0].text);
  EXPECT_TRUE(matches(lapTextAt(session, 6, 6), kRunningLap)) << session.screenText();
  EXPECT_TRUE(matches(lapTextAt(session, 15, 6), kRunningLap)) << session.screenText();
  for (int row : {4, 5, 6, 14, 15})
    EXPECT_EQ(session.rowText(row).substr(15), std::string(65, ' ')) << row;
  EXPECT_TRUE(matches(trimmed(session.rowText(24)), "  ELAPSED TIME =  #:%#."))
      << session.rowText(24);
  // After F9 the legend shows no label for F9.
  EXPECT_EQ(session.rowText(25).find("Initiz"), std::string::npos) << session.rowText(25);

  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  EXPECT_EQ(session.rowTrimmed(25), "") << "the legend is hidden after F10";
  EXPECT_FALSE(session.exited());
}

// The report file of a run: its laps are the laps the screen showed, its blocks the statistics
// of the file's own lap lines.
std::vector<std::string> expectedFile(const std::vector<ShownLap>& laps) {
  const std::string nul8(8, '\0');
  const std::string unnamed = nul8 + "    ";
  const std::string car1 = padded("Kart 14", 12);
  const std::string car5 = padded("Blue 7", 12);
  auto line = [](const ShownLap& lap) { return lap.number + "  " + lap.text + " "; };
  const std::vector<std::string> car1Laps = {line(laps[0]), line(laps[1])};
  const std::vector<std::string> car5Laps = {line(laps[2])};

  std::vector<std::string> lines = {
      std::string(report::kReportTitle),
      std::string(13, ' ') + std::string(maker::kProgramTitle) + "  " +
          std::string(maker::kVersion) + "  " + std::string(maker::kNotice) + std::string(12, ' '),
      "",
      " Lap " + car1 + "  Lap " + unnamed + "  Lap " + unnamed + "  Lap " + unnamed,
      car1Laps[0] + "         ",
      "",
      car1Laps[1] + "         ",
      "",
      " Lap " + car5 + "  Lap " + unnamed + "  Lap " + unnamed + "  Lap " + unnamed,
      car5Laps[0] + "         ",
      "",
      "         ",
      "",
  };
  for (const auto& [name, carLaps] : {std::pair{car1, car1Laps}, std::pair{car5, car5Laps}}) {
    const std::vector<std::string> block = expected::carBlock(name, carLaps, 2, 0.75f, "mph");
    lines.insert(lines.end(), block.begin(), block.end());
  }
  return lines;
}

void expectReportOf(const PtySession& session, const std::string& name,
                    const std::vector<ShownLap>& laps) {
  bool endsWithLineEnd = false;
  const std::vector<std::string> actual =
      reportLines(session.directory() + "/" + name, &endsWithLineEnd);
  const std::vector<std::string> expected = expectedFile(laps);
  EXPECT_TRUE(endsWithLineEnd);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
  }
}

TEST(ReportE2e, ShortRunThenTrackLengthAndSaveWritesTheLapsShown) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}, {5, "Blue 7"}}));
  const std::vector<ShownLap> laps = shortRun(session);
  ASSERT_EQ(laps.size(), 3u);
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  ASSERT_NO_FATAL_FAILURE(saveReport(session, "run.txt"));
  expectReportOf(session, "run.txt", laps);
}

// A long name pasted with its Enter in one write reaches the prompt whole; a name with a
// letter beyond ASCII is written in UTF-8, as every other program reads names.
TEST(ReportE2e, PastedNameAndNonAsciiNameSaveUnderTheirNames) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  std::string pasted;
  for (int i = 0; pasted.size() < 196; ++i) pasted += static_cast<char>('a' + i % 26);
  pasted += ".txt";
  ASSERT_EQ(pasted.size(), 200u);
  for (const std::string& name : {pasted, std::string("\xc3\xa9t\xc3\xa9.txt")}) {
    session.send("8");
    ASSERT_TRUE(
        session.waitForRowContaining(10, std::string(report::kFileNamePrompt) + "? ", kPatience))
        << session.screenText();
    session.send(name + "\r");
    ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
        << session.screenText();
    // A run without laps: two title lines, the empty line and the two heading lines.
    EXPECT_EQ(reportLines(session.directory() + "/" + name).size(), 5u) << name;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(session.directory())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{pasted, "\xc3\xa9t\xc3\xa9.txt"}));
}

// The faked clock: the program's time of day is the real one moved by a whole number of seconds
// so that midnight comes a little after the program has started.
struct FakedMidnight {
  explicit FakedMidnight(double secondsToMidnight) {
    const double real = realNow();
    const double toRealMidnight = 86400.0 - std::fmod(real, 86400.0);
    offset = static_cast<long long>(std::ceil(toRealMidnight - secondsToMidnight));
    midnight = real + toRealMidnight - static_cast<double>(offset);
  }
  static double realNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  // Seconds of real time until the faked clock reads midnight.
  double untilMidnight() const { return midnight - realNow(); }
  static std::string asanOptions() {
    const char* given = std::getenv("ASAN_OPTIONS");
    return std::string(given != nullptr ? given : "") + (given != nullptr && *given ? ":" : "") +
           "verify_asan_link_order=0";
  }
  PtySession::Options options() const {
    PtySession::Options o;
    o.environment = {
        {"LD_PRELOAD", "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"},
        {"FAKETIME", (offset >= 0 ? "+" : "") + std::to_string(offset)},
        {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
        {"TZ", "UTC"},
        // A sanitizer build wants its runtime first; the preloaded clock comes first here.
        {"ASAN_OPTIONS", asanOptions()}};
    return o;
  }
  long long offset = 0;
  double midnight = 0;  // real time, in seconds since the epoch, at which the faked clock passes 0
};

TEST(ReportE2e, RunAcrossMidnightKeepsCountingAndReportsTheLapsShown) {
  const FakedMidnight fake(12);
  PtySession session(fake.options());
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}, {5, "Blue 7"}}));
  if (fake.untilMidnight() < 4)
    GTEST_SKIP() << "the program took too long to start for the midnight to fall in the run";
  // Start the run a moment before midnight: car 5's lap, begun at the start and ended after
  // car 1's two laps of a second or more, runs across it.
  std::this_thread::sleep_for(std::chrono::duration<double>(fake.untilMidnight() - 1.8));
  double startedBeforeMidnight = 0;
  const std::vector<ShownLap> laps =
      shortRun(session, [&] { startedBeforeMidnight = fake.untilMidnight(); });
  ASSERT_EQ(laps.size(), 3u);
  EXPECT_GT(startedBeforeMidnight, 0) << "car 5's lap was to begin before midnight";
  // After midnight the screen goes on counting: the elapsed time grows past what it showed.
  if (fake.untilMidnight() > -0.2) {
    std::this_thread::sleep_for(std::chrono::duration<double>(fake.untilMidnight() + 0.2));
  }
  const double elapsedBefore = secondsOfText(session.rowText(24).substr(17));
  EXPECT_TRUE(session.waitUntil(
      [&] { return secondsOfText(session.rowText(24).substr(17)) >= elapsedBefore + 2; },
      kPatience))
      << session.screenText();
  EXPECT_TRUE(waitForRunningLap(session, 6, 6, 2)) << session.screenText();
  for (const ShownLap& lap : laps) EXPECT_LT(secondsOfText(lap.text), 10) << lap.text;
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  ASSERT_NO_FATAL_FAILURE(saveReport(session, "midnight.txt"));
  expectReportOf(session, "midnight.txt", laps);
}

TEST(HelpE2e, HelpMenuPageScreensAndAnInformationPage) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  const auto menu = help::helpMenuLines();
  session.send("H");
  ASSERT_TRUE(session.waitForRow(22, trimmed(menu[9]), kPatience)) << session.screenText();
  for (std::size_t i = 0; i < menu.size(); ++i)
    EXPECT_EQ(session.rowTrimmed(13 + static_cast<int>(i)), trimmed(menu[i]));

  // Page 3 has four screens; each key is used up by its screen.
  const auto page = help::helpPage(3);
  ASSERT_EQ(page.size(), 4u);
  session.send("3");
  for (std::size_t screen = 0; screen < page.size(); ++screen) {
    SCOPED_TRACE("screen " + std::to_string(screen + 1));
    const std::string_view first = page[screen].lines[0];
    const std::string_view last = page[screen].lines.back();
    ASSERT_TRUE(session.waitUntil(
        [&] {
          return session.rowText(23) ==
                     padded(std::string(22, ' ') + std::string(page[screen].prompt)) &&
                 session.rowTrimmed(5) == trimmed(first) &&
                 session.rowTrimmed(4 + static_cast<int>(page[screen].lines.size())) ==
                     trimmed(last);
        },
        kPatience))
        << session.screenText();
    EXPECT_EQ(session.rowTrimmed(1), frame::headerText());
    session.send(" ");
  }
  ASSERT_TRUE(session.waitForRow(22, trimmed(menu[9]), kPatience)) << session.screenText();
  EXPECT_EQ(session.rowTrimmed(5), "");
  session.send("9");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();

  // The about page: its rows from row 4, the prompt at row 23, column 23; any key goes back.
  const std::vector<std::string> about = help::aboutLines();
  session.send("A");
  ASSERT_TRUE(session.waitForRowContaining(23, help::kInfoPrompt, kPatience))
      << session.screenText();
  EXPECT_EQ(session.rowText(23).find(help::kInfoPrompt), 22u);
  for (std::size_t i = 0; i < about.size(); ++i) {
    EXPECT_EQ(session.rowTrimmed(4 + static_cast<int>(i)), trimmed(about[i])) << "row " << 4 + i;
  }
  // 2 would start lap timing if it reached the menu: the page takes it and throws it away.
  session.send("2");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  session.drain(0.3);
  EXPECT_TRUE(showsMainMenu(session)) << session.screenText();
}

}  // namespace
}  // namespace korvelin::e2e
