// The live refresh loop of the timing screen: the elapsed time and every running lap counted
// up once a second, full columns scrolled, and the function keys handled between passes.
#include <cmath>
#include <optional>

#include "timing/lap_timing.hpp"
#include "timing/run_clock.hpp"
#include "timing/time_text.hpp"
#include "timing/timing_layout.hpp"

namespace korvelin::timing {
namespace {

constexpr int kFunctionKeys = 10;

// Rows, columns and lap indexes are held as singles; they are used rounded to the nearest
// whole number, ties to even.
int whole(float value) { return static_cast<int>(std::lrint(value)); }

// The characters of a lap line below 100 minutes, from the lap number to the blank after the
// lap text: what a redrawn column blanks on a row without a lap.
constexpr std::size_t kLapLineWidth = 15;

}  // namespace

void LapTiming::refreshLoop() {
  while (refreshPass()) waitForNextRefresh();
}

bool LapTiming::refreshPass() {
  // After the wait for this pass.
  console_.checkEvents();
  std::array<bool, kFunctionKeys + 1> held{};
  for (int key = 1; key <= kFunctionKeys; ++key) {
    if (console_.isArmed(key)) {
      console_.holdKey(key);
      held[key] = true;
    }
  }

  if (isDue(state_.lastElapsedRefresh, console_.clockSeconds()) && state_.timingStarted > 0) {
    const float seconds = std::floor(clockDifference(console_.clockSeconds(), state_.startTime));
    state_.elapsedText = timeText(seconds, 0);
    console_.moveCursor(layout::kElapsedRow, layout::kElapsedColumn);
    console_.printText(state_.elapsedText);
    state_.lastElapsedRefresh = console_.clockSeconds();
  }

  for (int car = 1; car <= kCars; ++car) {
    refreshRunningLap(car);
  }

  for (int key = 1; key <= kFunctionKeys; ++key) {
    if (held[key]) console_.armKey(key);
  }
  // The handlers of presses remembered during the pass run here, before the end test, so
  // that the pass in which F10 was handled is the last one.
  console_.checkEvents();
  return state_.leaveTiming < 1;
}

void LapTiming::refreshRunningLap(int car) {
  CarTimer& c = state_.car(car);
  if (c.lapStart == 0) return;
  if (!isDue(c.lastRefresh, console_.clockSeconds())) return;

  if (c.row >= static_cast<float>(layout::groupOf(car).scrollRow)) scrollColumn(car);
  console_.moveCursor(whole(c.row), whole(c.column));
  const float running = clockDifference(console_.clockSeconds(), c.lapStart);
  console_.printText(timeText(running, 0) + "000", true);
  c.lastRefresh = console_.clockSeconds();
}

void LapTiming::scrollColumn(int car) {
  // The running lap takes the last row and the rows above it show the latest completed laps
  // from the log, bottom up.
  CarTimer& c = state_.car(car);
  const layout::Group& group = layout::groupOf(car);
  const int column = whole(c.column) - layout::kLapNumberOffset;
  c.row = static_cast<float>(group.lastRow);
  float n = c.lapCount;
  for (int row = group.lastRow - 1; row >= group.firstRow; --row) {
    console_.moveCursor(row, column);
    console_.printText(c.lapLine(whole(n)), true);
    n = n - 1;
  }
  console_.moveCursor(group.lastRow, column);
  console_.printText(std::string(10, ' '));
  c.row = static_cast<float>(group.lastRow);
}

void LapTiming::redrawColumn(int car) {
  CarTimer& c = state_.car(car);
  const layout::Group& group = layout::groupOf(car);
  const int column = whole(c.column);
  if (c.lapCount >= static_cast<float>(group.scrollRow - group.firstRow)) {
    scrollColumn(car);
  } else {
    // Printed at the lap number's place, a lap line below lap 100 shows what lap marking
    // printed; the rows below the laps are blanked as wide as a lap line.
    const int laps = whole(c.lapCount);
    for (int row = group.firstRow; row <= group.lastRow; ++row) {
      console_.moveCursor(row, column - layout::kLapNumberOffset);
      if (row - group.firstRow < laps) {
        console_.printText(c.lapLine(row - group.firstRow + 1), true);
      } else {
        console_.printText(std::string(kLapLineWidth, ' '));
      }
    }
  }
  if (c.lapStart == 0) return;

  // The running lap as its last refresh showed it; refreshed only before the press it now
  // runs from, it has not been shown yet.
  const float shown = clockDifference(c.lastRefresh, c.lapStart);
  if (shown > clockDifference(console_.clockSeconds(), c.lapStart)) return;
  console_.moveCursor(whole(c.row), column);
  console_.printText(timeText(shown, 0) + "000", true);
}

void LapTiming::waitForNextRefresh() {
  const float now = console_.clockSeconds();
  std::optional<float> deadline;
  bool dueNow = false;
  auto consider = [&](float last) {
    if (isDue(last, now)) dueNow = true;
    const float next = std::floor(last) + 1;
    if (!deadline || next < *deadline) deadline = next;
  };
  if (state_.timingStarted > 0) consider(state_.lastElapsedRefresh);
  for (int car = 1; car <= kCars; ++car) {
    if (state_.car(car).lapStart != 0) consider(state_.car(car).lastRefresh);
  }

  // An item that fell due while the pass ran, or across midnight, is shown without waiting.
  if (dueNow) return;
  // The timing screen reads no keys: those waiting in the keyboard queue are left for the
  // main menu and must not end the wait.
  if (deadline) {
    console_.waitUntil(*deadline);
  } else {
    console_.waitForKey();
  }
}

}  // namespace korvelin::timing
