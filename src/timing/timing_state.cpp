#include "timing/timing_state.hpp"

namespace korvelin::timing {

const std::string& CarTimer::lapLine(int n) const {
  static const std::string kNoLap;
  if (n < 1 || n >= static_cast<int>(lapLog.size())) return kNoLap;
  return lapLog[n];
}

void TimingState::setColumns() {
  static constexpr float kColumns[] = {6, 23, 41, 59};
  for (int n = 1; n <= kCars; ++n) cars[n].column = kColumns[(n - 1) % 4];
}

void TimingState::setRows() {
  for (int n = 1; n <= kCars; ++n) cars[n].row = n <= 4 ? 4 : 14;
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
