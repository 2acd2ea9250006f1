#include "report/report.hpp"

#include <string>

#include "charset/cp437.hpp"
#include "figures/lap_stats.hpp"
#include "figures/number_text.hpp"
#include "figures/time_text.hpp"
#include "frame/main_screens.hpp"
#include "report/report_file.hpp"
#include "report/write_report.hpp"

namespace korvelin::report {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void appendLapTable(std::string& text, const run::RunModel& run, int firstCar, int rows) {
  text += " Lap ";
  for (int car = firstCar; car < firstCar + 4; ++car) {
    if (car != firstCar) text += "  Lap ";
    text += run.setUp().identifier(car);
  }
  text += kLineEnd;
  for (int lap = 1; lap <= rows; ++lap) {
    for (int car = firstCar; car < firstCar + 4; ++car) {
      if (car != firstCar) text += "   ";
      text += figures::lapLine(run.car(car), lap);
    }
    text += kLineEnd;
    text += kLineEnd;
  }
}

void appendCarBlock(std::string& text, const std::string& carName, const figures::LapStats& stats,
                    std::string_view unit) {
  auto speedLine = [unit](std::string format, float speed) {
    format += unit;
    return figures::formatNumberField(format, speed);
  };
  text += kLineEnd;
  text += "                          Driver = ";
  text += carName;
  text += kLineEnd;
  text += "  Total track time = ";
  text += figures::timeText(stats.totalSeconds, 3);
  text += "       Completed laps = ";
  text += figures::numberText(static_cast<float>(stats.lapsCounted));
  text += ' ';
  text += kLineEnd;
  text += "      Fast laptime = ";
  text += figures::timeText(stats.fastestSeconds, 3);
  text += speedLine("     Fast lap speed = ###.### ", stats.fastestSpeed);
  text += kLineEnd;
  text += "      Slow laptime = ";
  text += figures::timeText(stats.slowestSeconds, 3);
  text += speedLine("     Slow lap speed = ###.### ", stats.slowestSpeed);
  text += kLineEnd;
  text += "   Average laptime = ";
  text += figures::timeText(stats.averageSeconds, 3);
  text += speedLine("  Average lap speed = ###.### ", stats.averageSpeed);
  text += kLineEnd;
}

// Waits for one key, ignoring any typed before the question was on screen.
void waitForAnyKey(console::Console& console) {
  while (!console.readKey().empty()) {
  }
  while (console.readKey().empty()) console.waitForKey();
}

}  // namespace

std::string reportText(const run::RunModel& run) {
  const int rows = run.largestLapCount();
  std::string text;
  // Each lap row of the two tables takes 73 bytes with the empty line after it (four lap
  // lines of 15 characters, the blanks between them, two line ends); 76 leaves room for the
  // wider line of a lap of 100 minutes or more.
  text.reserve(512 + 2 * 76 * static_cast<std::size_t>(rows));
  text += kReportTitle;
  text += kLineEnd;
  text += frame::headerText();
  text += std::string(12, ' ');
  text += kLineEnd;
  text += kLineEnd;
  appendLapTable(text, run, 1, rows);
  appendLapTable(text, run, 5, rows);

  const std::string_view unit = run.setUp().units == run::Units::kMetric ? "kph" : "mph";
  for (int car = 1; car <= run::kCars; ++car) {
    const figures::LapStats stats = figures::lapStats(run.car(car), run.setUp().trackLength);
    if (stats.hasLaps) appendCarBlock(text, run.setUp().identifier(car), stats, unit);
  }
  return text;
}

bool writeReport(console::Console& console, system::FileSystem& files, const run::RunModel& run,
                 std::string* name) {
  console.moveCursor(10, 1);
  const std::string typed = console.inputText(kFileNamePrompt);
  // The keyboard types code page 437; every other program reads the file system's names as
  // UTF-8, so a typed é must reach it as é and not as the code page's byte 0x82.
  const std::string utf8Name = charset::cp437ToUtf8(typed);

  std::string failure;
  if (typed.find_first_not_of(' ') == std::string::npos) {
    failure = "Bad file name or number";
  } else {
    saveFile(files, utf8Name, reportText(run), &failure);
  }
  if (!failure.empty()) {
    // Line input left the cursor on the row below the name.
    console.printText(failure, true);
    console.printText("Press any key to continue", false);
    waitForAnyKey(console);
  }

  console.clearScreen();
  frame::drawHeader(console);
  frame::drawMainMenu(console);
  if (!failure.empty()) return false;
  *name = utf8Name;
  return true;
}

}  // namespace korvelin::report
