// Lap marking: what a car key does when the car crosses the line, and what Delete and a car
// key take back.
#include "console/number_text.hpp"
#include "timing/lap_timing.hpp"
#include "timing/time_text.hpp"
#include "timing/timing_layout.hpp"

namespace korvelin::timing {

void LapTiming::markLap(int car) {
  const float clock = console_.clockSeconds();
  CarView& v = view(car);
  const int lapsBefore = run_.car(car).lapCount();
  // The model's observers (the journal) record the press before the lap shows.
  if (!run_.press(car, clock)) return;
  v.refreshBeforePress.push_back(v.lastRefresh);
  const run::Car& c = run_.car(car);
  const int laps = c.lapCount();
  if (laps == lapsBefore) return;

  // A full column scrolls at its next refresh; until then a lap stands on its last row.
  v.scrollDue = laps >= layout::fullColumnLaps(car);
  const int row = layout::lapRow(car, laps);
  const int column = layout::carColumn(car);
  console_.moveCursor(row, column - layout::kLapNumberOffset);
  console_.printText(console::formatNumberField(" ##", static_cast<float>(laps)));
  console_.moveCursor(row, column);
  console_.printText(timeText(c.lap(laps).seconds, 3));
}

void LapTiming::withdrawLastPress(int car) {
  // Journaled by the model's observers before the column is drawn again.
  if (!run_.withdraw(car)) return;
  CarView& v = view(car);
  float before = 0;
  if (!v.refreshBeforePress.empty()) {
    before = v.refreshBeforePress.back();
    v.refreshBeforePress.pop_back();
  }
  // A car left without a running lap was never refreshed after the withdrawn press; with one,
  // its refreshes fell at the same moments as they would have without that press.
  if (!run_.car(car).hasRunningLap()) v.lastRefresh = before;
  redrawColumn(car);
}

}  // namespace korvelin::timing
