// Lap marking: what a car key does when the car crosses the line.
#include <algorithm>
#include <cmath>

#include "console/number_text.hpp"
#include "timing/lap_timing.hpp"
#include "timing/run_clock.hpp"
#include "timing/time_text.hpp"
#include "timing/timing_layout.hpp"

namespace korvelin::timing {

std::string lapLineText(float lapNumber, std::string_view lapText) {
  std::string number = console::wholeNumberText(lapNumber);
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  // From lap 1000 on one blank gives way, so that the lap text stays at character 6, where
  // the report reads its minutes.
  number.append(std::max<std::size_t>(1, 5 - std::min<std::size_t>(number.size(), 5)), ' ');
  return number + std::string(lapText) + " ";
}

void LapTiming::markLap(int car) {
  CarTimer& c = state_.car(car);
  c.lastMark = console_.clockSeconds();
  if (c.lapStart == 0) {
    // A first press only starts the lap (also at a clock value of exactly 0, midnight, which
    // leaves the car without a running lap).
    c.lapStart = c.lastMark;
    return;
  }

  c.lastLapSeconds = clockDifference(c.lastMark, c.lapStart);
  const layout::Group& group = layout::groupOf(car);
  if (c.row >= static_cast<float>(group.scrollRow)) c.row = static_cast<float>(group.lastRow);
  const int row = static_cast<int>(std::lrint(c.row));
  const int column = static_cast<int>(std::lrint(c.column));
  console_.moveCursor(row, column - layout::kLapNumberOffset);
  c.lapCount = c.lapCount + 1;
  console_.printText(console::formatNumberField(" ##", c.lapCount));
  c.lapText = timeText(c.lastLapSeconds, 3);
  console_.moveCursor(row, column);
  console_.printText(c.lapText);
  c.row = c.row + 1;

  // The log holds 200 laps and grows for an endurance race that goes past them.
  const auto index = static_cast<std::size_t>(std::lrint(c.lapCount));
  if (index >= c.lapLog.size()) c.lapLog.resize(index + 1);
  c.lapLog[index] = lapLineText(c.lapCount, c.lapText);

  c.lapStart = c.lastMark;
}

}  // namespace korvelin::timing
