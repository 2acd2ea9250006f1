#include "timing/timing_state.hpp"

#include "timing/timing_layout.hpp"

namespace korvelin::timing {

const std::string& CarTimer::lapLine(int n) const {
  static const std::string kNoLap;
  if (n < 1 || n >= static_cast<int>(lapLog.size())) return kNoLap;
  return lapLog[n];
}

void TimingState::setColumns() {
  for (int n = 1; n <= kCars; ++n) cars[n].column = static_cast<float>(layout::carColumn(n));
}

void TimingState::setRows() {
  for (int n = 1; n <= kCars; ++n) cars[n].row = static_cast<float>(layout::groupOf(n).firstRow);
}

void TimingState::resetRun() {
  for (int n = 1; n <= kCars; ++n) {
    CarTimer& c = cars[n];
    c.lapStart = 0;
    c.lastMark = 0;
    c.lastLapSeconds = 0;
    c.lapCount = 0;
    c.lapText.clear();
    // A log that grew past 200 laps in the last run goes back to its usual size.
    c.lapLog.assign(kLapLogSize + 1, std::string());
  }
  setRows();
}

}  // namespace korvelin::timing
