// Lap marking: what a car key does when the car crosses the line.
#include <cmath>

#include "console/number_text.hpp"
#include "timing/lap_timing.hpp"
#include "timing/timing_layout.hpp"

namespace korvelin::timing {

void LapTiming::markLap(int car) {
  const float clock = console_.clockSeconds();
  // Recorded before the lap shows: what the screen has shown, the journal holds.
  events_->carPressed(car, clock);
  if (!state_.recordPress(car, clock)) return;

  // The lap went onto the row before the one the record now points at.
  const CarTimer& c = state_.car(car);
  const int row = static_cast<int>(std::lrint(c.row)) - 1;
  const int column = static_cast<int>(std::lrint(c.column));
  console_.moveCursor(row, column - layout::kLapNumberOffset);
  console_.printText(console::formatNumberField(" ##", c.lapCount));
  console_.moveCursor(row, column);
  console_.printText(c.lapText);
}

void LapTiming::withdrawLastPress(int car) {
  const std::vector<CarPress>& presses = state_.car(car).presses;
  if (presses.empty()) return;
  const float clock = presses.back().clock;
  if (!state_.withdrawLastPress(car)) return;
  // Journaled before the column is drawn again, naming the press it takes back.
  events_->pressWithdrawn(car, clock);
  redrawColumn(car);
}

}  // namespace korvelin::timing
