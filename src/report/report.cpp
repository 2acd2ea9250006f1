#include "report/report.hpp"

#include <string>

#include "console/input/cp437.hpp"
#include "console/number_text.hpp"
#include "frame/main_screens.hpp"
#include "report/report_file.hpp"
#include "timing/time_text.hpp"

namespace korvelin::report {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void appendLapTable(std::string& text, const timing::TimingState& state, int firstCar, int rows) {
  text += " Lap ";
  for (int car = firstCar; car < firstCar + 4; ++car) {
    if (car != firstCar) text += "  Lap ";
    text += state.car(car).carName;
  }
  text += kLineEnd;
  for (int lap = 1; lap <= rows; ++lap) {
    for (int car = firstCar; car < firstCar + 4; ++car) {
      if (car != firstCar) text += "   ";
      text += state.car(car).lapLine(lap);
    }
    text += kLineEnd;
    text += kLineEnd;
  }
}

void appendCarBlock(std::string& text, const std::string& carName, const LapStats& stats,
                    std::string_view unit) {
  auto speedLine = [unit](std::string format, float speed) {
    format += unit;
    return console::formatNumberField(format, speed);
  };
  text += kLineEnd;
  text += "                          Driver = ";
  text += carName;
  text += kLineEnd;
  text += "  Total track time = ";
  text += timing::timeText(stats.totalSeconds, 3);
  text += "       Completed laps = ";
  text += console::numberText(stats.lapsCounted);
  text += ' ';
  text += kLineEnd;
  text += "      Fast laptime = ";
  text += timing::timeText(stats.fastestSeconds, 3);
  text += speedLine("     Fast lap speed = ###.### ", stats.fastestSpeed);
  text += kLineEnd;
  text += "      Slow laptime = ";
  text += timing::timeText(stats.slowestSeconds, 3);
  text += speedLine("     Slow lap speed = ###.### ", stats.slowestSpeed);
  text += kLineEnd;
  text += "   Average laptime = ";
  text += timing::timeText(stats.averageSeconds, 3);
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

std::string reportText(const timing::TimingState& state, float maxLapCount, std::int16_t unitSystem,
                       float trackLength) {
  const int rows = lapRowCount(maxLapCount);
  std::string text;
  // A full row of lap lines and the empty line after it take 73 bytes.
  text.reserve(512 + 2 * 76 * static_cast<std::size_t>(rows));
  text += kReportTitle;
  text += kLineEnd;
  text += frame::headerText();
  text += std::string(12, ' ');
  text += kLineEnd;
  text += kLineEnd;
  appendLapTable(text, state, 1, rows);
  appendLapTable(text, state, 5, rows);

  const std::string_view unit = unitSystem > 0 ? "kph" : "mph";
  for (int car = 1; car <= timing::kCars; ++car) {
    const LapStats stats = lapStats(state.car(car), maxLapCount, trackLength);
    if (stats.hasLaps) appendCarBlock(text, state.car(car).carName, stats, unit);
  }
  return text;
}

std::string writeReport(console::Console& console, console::FileSystem& files,
                        const timing::TimingState& state, std::int16_t unitSystem,
                        float trackLength) {
  console.moveCursor(10, 1);
  const std::string typed = console.inputText(kFileNamePrompt);
  // The keyboard types code page 437; every other program reads the file system's names as
  // UTF-8, so a typed é must reach it as é and not as the code page's byte 0x82.
  const std::string name = console::cp437ToUtf8(typed);

  std::string failure;
  if (typed.find_first_not_of(' ') == std::string::npos) {
    failure = "Bad file name or number";
  } else {
    saveFile(files, name, reportText(state, state.maxLapCount, unitSystem, trackLength),
             &failure);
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
  return failure.empty() ? name : std::string();
}

}  // namespace korvelin::report
