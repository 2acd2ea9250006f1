// Lap marking: what a car key does when the car crosses the line, what Delete and a car key
// take back, what Insert and a car key put back, and what Home and a car key mark at the pit
// lane.
#include <cstddef>
#include <vector>

#include "figures/number_text.hpp"
#include "figures/time_text.hpp"
#include "timing/lap_timing.hpp"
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
  console_.printText(figures::formatNumberField(" ##", static_cast<float>(laps)));
  console_.moveCursor(row, column);
  console_.printText(figures::timeText(c.lap(laps).seconds, 3));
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

void LapTiming::splitLastLap(int car) {
  // Journaled by the model's observers before the column is drawn again.
  if (!run_.split(car)) return;
  // The split's press stands just before the press that ended the last completed lap; the
  // refresh moments kept press by press take one for it, so that they stay beside their
  // presses for a later withdrawal.
  const std::vector<run::Press>& presses = run_.car(car).presses();
  std::size_t end = presses.size() - 1;
  while (!presses[end].completedLap) --end;
  std::vector<float>& before = view(car).refreshBeforePress;
  const std::size_t midpoint = end - 1;
  if (midpoint <= before.size()) {
    const float moment = midpoint < before.size() ? before[midpoint] : view(car).lastRefresh;
    before.insert(before.begin() + static_cast<std::ptrdiff_t>(midpoint), moment);
  }
  redrawColumn(car);
}

void LapTiming::markPit(int car) {
  const float clock = console_.clockSeconds();
  const bool leaving = run_.car(car).inPit();
  // Journaled by the model's observers before the running-lap place shows it.
  if (!(leaving ? run_.leavePit(car, clock) : run_.enterPit(car, clock))) return;
  showRunningPlace(car);
}

void LapTiming::withdrawPitMark(int car) {
  // Journaled by the model's observers before the running-lap place changes back.
  if (!run_.withdrawPitMark(car)) return;
  showRunningPlace(car);
}

}  // namespace korvelin::timing
