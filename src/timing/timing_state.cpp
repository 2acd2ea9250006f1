#include "timing/timing_state.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/number_text.hpp"
#include "timing/run_clock.hpp"
#include "timing/time_text.hpp"
#include "timing/timing_layout.hpp"

namespace korvelin::timing {
namespace {

// The row at which a car's column is full and the refresh loop scrolls it, and the row where
// the scroll leaves its running lap.
float scrollRow(int car) { return static_cast<float>(layout::groupOf(car).scrollRow); }
float lastRow(int car) { return static_cast<float>(layout::groupOf(car).lastRow); }
float firstRow(int car) { return static_cast<float>(layout::groupOf(car).firstRow); }

// What a press does to the car's record; the screen is lap marking's business.
bool applyPress(CarTimer& c, int car, float clock) {
  c.lastMark = clock;
  if (c.lapStart == 0) {
    // A first press only starts the lap (also at a clock value of exactly 0, midnight, which
    // leaves the car without a running lap).
    c.lapStart = c.lastMark;
    return false;
  }
  c.lastLapSeconds = clockDifference(c.lastMark, c.lapStart);
  // A second lap that ends before the refresh loop has scrolled the full column is printed on
  // its last row once more.
  if (c.row >= scrollRow(car)) c.row = lastRow(car);
  c.lapCount = c.lapCount + 1;
  c.lapText = timeText(c.lastLapSeconds, 3);
  c.row = c.row + 1;
  // The log holds 200 laps and grows for an endurance race that goes past them.
  const auto index = static_cast<std::size_t>(std::lrint(c.lapCount));
  if (index >= c.lapLog.size()) c.lapLog.resize(index + 1);
  c.lapLog[index] = lapLineText(c.lapCount, c.lapText);
  c.lapStart = c.lastMark;
  return true;
}

void resetLaps(CarTimer& c) {
  c.lapStart = 0;
  c.lastMark = 0;
  c.lastLapSeconds = 0;
  c.lapCount = 0;
  c.lapText.clear();
  // A log that grew past 200 laps in the last run goes back to its usual size.
  c.lapLog.assign(kLapLogSize + 1, std::string());
  c.presses.clear();
}

}  // namespace

std::string lapLineText(float lapNumber, std::string_view lapText) {
  std::string number = console::wholeNumberText(lapNumber);
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  // From lap 1000 on one blank gives way, so that the lap text stays at character 6, where
  // the report reads its minutes.
  number.append(std::max<std::size_t>(1, 5 - std::min<std::size_t>(number.size(), 5)), ' ');
  return number + std::string(lapText) + " ";
}

const std::string& CarTimer::lapLine(int n) const {
  static const std::string kNoLap;
  if (n < 1 || n >= static_cast<int>(lapLog.size())) return kNoLap;
  return lapLog[n];
}

void TimingState::setColumns() {
  for (int n = 1; n <= kCars; ++n) cars[n].column = static_cast<float>(layout::carColumn(n));
}

void TimingState::setRows() {
  for (int n = 1; n <= kCars; ++n) cars[n].row = firstRow(n);
}

void TimingState::resetRun() {
  for (int n = 1; n <= kCars; ++n) resetLaps(cars[n]);
  setRows();
}

bool TimingState::recordPress(int car, float clock) {
  CarTimer& c = cars[car];
  c.presses.push_back({clock, c.lastRefresh});
  return applyPress(c, car, clock);
}

bool TimingState::withdrawLastPress(int car) {
  CarTimer& c = cars[car];
  if (c.presses.empty()) return false;
  const CarPress withdrawn = c.presses.back();
  std::vector<CarPress> kept = std::move(c.presses);
  kept.pop_back();

  // Played again from the start key on, the remaining presses give every number and text
  // exactly as a run without the withdrawn one, midnight and the 200-lap log included.
  resetLaps(c);
  c.row = firstRow(car);
  for (const CarPress& press : kept) applyPress(c, car, press.clock);
  c.presses = std::move(kept);

  // A full column stands as the refresh loop's scroll leaves it.
  if (c.row >= scrollRow(car)) c.row = lastRow(car);
  // A car left without a running lap was never refreshed after the withdrawn press; with one,
  // its refreshes fell at the same moments as they would have without that press.
  if (c.lapStart == 0) c.lastRefresh = withdrawn.lastRefresh;
  return true;
}

}  // namespace korvelin::timing
