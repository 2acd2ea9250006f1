// A 24-hour endurance race across midnight, driven through the whole program with the scripted
// terminal and clock: eight cars, about 1,400 laps each, double presses and very short laps.
// The report file is compared line by line with a report worked out here from the clock
// values alone, with the rules written out again in this file rather than taken from the
// program's own report, statistics or time-text code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "frame/maker.hpp"
#include "report/report.hpp"
#include "shell/shell.hpp"
#include "support/expected_report.hpp"
#include "support/scripted_terminal.hpp"
#include "support/temporary_directory.hpp"

namespace korvelin {
namespace {

using console::functionKey;
using expected::expectedLapLine;
using expected::expectedTimeText;

constexpr int kCars = 8;
// Times are kept in whole hundredths of a second since the script's midnight, because the
// real clock gives hundredths; the clock value is what such a time of day becomes.
constexpr std::int64_t kDay = 8'640'000;
constexpr std::int64_t kScriptStart = 9 * 360'000 + 30 * 6'000;  // 09:30:00.00 on day one
constexpr std::int64_t kStartKey = kScriptStart + 60 * 100;      // F9 at 09:31:00.00
constexpr std::int64_t kRaceEnd = kStartKey + kDay;              // 24 hours later
constexpr float kTrackLength = 0.75f;

double scriptSeconds(std::int64_t hundredths) { return static_cast<double>(hundredths) / 100.0; }

// The scripted clock's reading at that moment: the time of day in single precision.
float clockValueAt(std::int64_t hundredths) {
  return static_cast<float>(std::fmod(scriptSeconds(hundredths), 86400.0));
}

struct Press {
  std::int64_t at;  // hundredths since the script's midnight
  int car;
};

// What the race script holds, and some figures about it for the test's own checks.
struct Race {
  std::vector<Press> presses;  // in time order; equal moments may repeat a car (a double press)
  int doublePresses = 0;
  int shortLaps = 0;
};

// Lap times from a seeded generator: mostly around a minute, never outside 40 to 90 seconds.
// Now and then the operator presses a car's key twice at once (one press for the program), or
// presses it again a moment later (a very short lap of its own).
Race generateRace() {
  std::mt19937 random(20261223);
  std::normal_distribution<double> lapTime(6150, 900);
  std::uniform_int_distribution<std::int64_t> firstPress(500, 6000);
  std::uniform_int_distribution<std::int64_t> shortGap(5, 300);
  std::uniform_real_distribution<double> chance(0, 1);
  Race race;
  for (int car = 1; car <= kCars; ++car) {
    std::int64_t at = kStartKey + firstPress(random);
    while (at < kRaceEnd - 100 * 100) {
      race.presses.push_back({at, car});
      const double roll = chance(random);
      if (roll < 0.01) {
        race.presses.push_back({at, car});
        ++race.doublePresses;
      } else if (roll < 0.015) {
        at += shortGap(random);
        race.presses.push_back({at, car});
        ++race.shortLaps;
      }
      at += std::clamp<std::int64_t>(std::llround(lapTime(random)), 4000, 9000);
    }
  }
  std::stable_sort(race.presses.begin(), race.presses.end(),
                   [](const Press& a, const Press& b) { return a.at < b.at; });
  return race;
}

struct ExpectedCar {
  std::string name;  // the 12 characters the report writes
  std::vector<std::string> lapLines;
  int lapsAcrossMidnight = 0;
};

// The laps each car records: one lap per press after the first, presses of one car at one
// moment taken as one, the lap the float difference of the two clock values, a day added to a
// difference that comes out negative because the clock passed midnight.
std::array<ExpectedCar, kCars + 1> expectedLaps(const Race& race) {
  std::array<ExpectedCar, kCars + 1> cars;
  std::array<float, kCars + 1> lapStart{};
  std::array<std::int64_t, kCars + 1> lastPress;
  lastPress.fill(-1);
  for (const Press& press : race.presses) {
    if (press.at == lastPress[press.car]) continue;  // both presses came in one pass
    lastPress[press.car] = press.at;
    const float mark = clockValueAt(press.at);
    if (lapStart[press.car] != 0) {
      float seconds = mark - lapStart[press.car];
      if (seconds < 0) {
        seconds += 86400.0f;
        ++cars[press.car].lapsAcrossMidnight;
      }
      ExpectedCar& car = cars[press.car];
      car.lapLines.push_back(expectedLapLine(static_cast<int>(car.lapLines.size()) + 1, seconds));
    }
    // A press at exactly midnight leaves the car without a running lap, as the first one does.
    lapStart[press.car] = mark;
  }
  return cars;
}

std::vector<std::string> expectedReport(const std::array<ExpectedCar, kCars + 1>& cars,
                                        float trackLength) {
  std::size_t rows = 0;
  for (int car = 1; car <= kCars; ++car) rows = std::max(rows, cars[car].lapLines.size());

  std::vector<std::string> lines;
  lines.emplace_back(report::kReportTitle);
  lines.push_back(std::string(13, ' ') + std::string(maker::kProgramTitle) + "  " +
                  std::string(maker::kVersion) + "  " + std::string(maker::kNotice) +
                  std::string(12, ' '));
  lines.emplace_back();
  for (int first : {1, 5}) {
    std::string heading = " Lap " + cars[first].name;
    for (int car = first + 1; car < first + 4; ++car) heading += "  Lap " + cars[car].name;
    lines.push_back(heading);
    for (std::size_t lap = 0; lap < rows; ++lap) {
      std::string row;
      for (int car = first; car < first + 4; ++car) {
        if (car != first) row += "   ";
        if (lap < cars[car].lapLines.size()) row += cars[car].lapLines[lap];
      }
      lines.push_back(row);
      lines.emplace_back();
    }
  }

  for (int car = 1; car <= kCars; ++car) {
    const std::vector<std::string> block =
        expected::carBlock(cars[car].name, cars[car].lapLines, rows, trackLength, "mph");
    lines.insert(lines.end(), block.begin(), block.end());
  }
  return lines;
}

// --- The scenario.

struct TemporaryDirectory {
  TemporaryDirectory() : path(support::makeTemporaryDirectory("korvelin-race-").string()) {}
  ~TemporaryDirectory() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

std::vector<std::string> fileLines(const std::string& path, bool& endsWithLineEnd) {
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  endsWithLineEnd = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(DayLongRace, ReportOfEightCarsOverTwentyFourHoursAcrossMidnight) {
  const Race race = generateRace();
  std::array<ExpectedCar, kCars + 1> cars = expectedLaps(race);

  // Identifiers: a 15-character entry (12 kept, 8 after the timing screen), an empty entry
  // (12 blanks), and car 8 never named (8 NUL characters and 4 blanks).
  const std::array<std::string, kCars + 1> entries = {
      "", "Kart 14", "Thunderbolt 99X", "Blue 7", "Zoe", "Orange Fox", "#6", "", ""};
  for (int car = 1; car <= 7; ++car) {
    std::string name = entries[car].substr(0, 8);
    name.resize(12, ' ');
    cars[car].name = name;
  }
  cars[8].name = std::string(8, '\0') + std::string(4, ' ');

  TemporaryDirectory directory;
  ASSERT_FALSE(directory.path.empty());
  const std::string reportPath = directory.path + "/day-race.txt";

  console::ScriptedClock clock(scriptSeconds(kScriptStart));
  console::ScriptedTerminal terminal(clock);
  console::Console console(terminal, clock);
  shell::Shell shell(console, system::systemFileSystem());

  terminal.at(scriptSeconds(kScriptStart + 100)).line("i");
  terminal.type("7").line("0.5");  // replaced after the race: the report must use the latest
  terminal.type("2");
  for (int car = 1; car <= 7; ++car) terminal.type(std::to_string(car)).line(entries[car]);
  terminal.type("9");
  terminal.at(scriptSeconds(kStartKey)).press(functionKey(9));
  for (const Press& press : race.presses)
    terminal.at(scriptSeconds(press.at)).press(functionKey(press.car));
  terminal.at(scriptSeconds(kRaceEnd)).press(functionKey(10));
  terminal.at(scriptSeconds(kRaceEnd + 200)).type("7").line("0.75");
  terminal.type("8").line(reportPath);

  EXPECT_THROW(shell.run(), console::ScriptEnded);
  EXPECT_EQ(terminal.remaining(), 0u);

  // The race is what it is meant to be: long, across midnight, with both kinds of double press.
  EXPECT_GT(race.doublePresses, 50);
  EXPECT_GT(race.shortLaps, 20);
  int acrossMidnight = 0;
  for (int car = 1; car <= kCars; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    EXPECT_GE(cars[car].lapLines.size(), 1300u);
    EXPECT_LE(cars[car].lapLines.size(), 1500u);
    acrossMidnight += cars[car].lapsAcrossMidnight;
    EXPECT_EQ(shell.runModel().car(car).lapCount(), static_cast<int>(cars[car].lapLines.size()));
  }
  EXPECT_EQ(acrossMidnight, kCars);
  std::size_t laps = 0;
  for (int car = 1; car <= kCars; ++car) laps += cars[car].lapLines.size();
  std::printf("day-long race: %zu presses (%d double, %d short laps), %zu laps recorded\n",
              race.presses.size(), race.doublePresses, race.shortLaps, laps);

  bool endsWithLineEnd = false;
  const std::vector<std::string> actual = fileLines(reportPath, endsWithLineEnd);
  const std::vector<std::string> expected = expectedReport(cars, kTrackLength);
  EXPECT_TRUE(endsWithLineEnd);
  EXPECT_EQ(actual.size(), expected.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()) && mismatches < 10; ++i) {
    if (actual[i] != expected[i]) {
      ++mismatches;
      ADD_FAILURE() << "line " << i + 1 << "\n  actual:   [" << actual[i] << "]\n  expected: ["
                    << expected[i] << "]";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace korvelin
