// The live refresh loop of the timing screen: the elapsed time and every running lap counted
// up once a second, full columns scrolled, and the function keys handled between passes.
#include <cmath>
#include <optional>

#include "timing/lap_timing.hpp"
#include "timing/run_clock.hpp"
#include "timing/time_text.hpp"

namespace korvelin::timing {
namespace {

constexpr int kFunctionKeys = 10;

// The two groups of the timing screen: cars 1 to 4 on rows 4 to 12, cars 5 to 8 on 14 to 23.
struct Group {
  float scrollRow;   // a row that has reached this is a full column
  float runningRow;  // where the running lap stands once the column is full
  int refillBottom;  // the rows a scroll refills with lap lines, bottom up
  int refillTop;
};

constexpr Group kUpper{13, 12, 11, 4};
constexpr Group kLower{24, 23, 22, 14};

const Group& groupOf(int car) { return car <= 4 ? kUpper : kLower; }

// Rows, columns and lap indexes are held as singles; they are used rounded to the nearest
// whole number, ties to even.
int whole(float value) { return static_cast<int>(std::lrint(value)); }

}  // namespace

void LapTiming::refreshLoop() {
  while (refreshPass()) waitForNextRefresh();
}

bool LapTiming::refreshPass() {
  console_.checkEvents();
  std::array<bool, kFunctionKeys + 1> held{};
  for (int key = 1; key <= kFunctionKeys; ++key) {
    if (console_.isArmed(key)) {
      console_.holdKey(key);
      held[key] = true;
    }
  }

  console_.checkEvents();
  if (isDue(state_.lastElapsedRefresh, console_.clockSeconds()) && state_.timingStarted > 0) {
    const float seconds = std::floor(clockDifference(console_.clockSeconds(), state_.startTime));
    state_.elapsedText = timeText(seconds, 0);
    console_.moveCursor(24, 18);
    console_.printText(state_.elapsedText);
    state_.lastElapsedRefresh = console_.clockSeconds();
  }

  for (int car = 1; car <= kCars; ++car) {
    console_.checkEvents();
    refreshRunningLap(car);
  }

  console_.checkEvents();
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

  if (c.row >= groupOf(car).scrollRow) scrollColumn(car);
  console_.moveCursor(whole(c.row), whole(c.column));
  const float running = clockDifference(console_.clockSeconds(), c.lapStart);
  console_.printText(timeText(running, 0) + "000", true);
  c.lastRefresh = console_.clockSeconds();
}

void LapTiming::scrollColumn(int car) {
  CarTimer& c = state_.car(car);
  const Group& group = groupOf(car);
  const int column = whole(c.column);
  c.row = group.runningRow;
  float n = c.lapCount;
  for (int row = group.refillBottom; row >= group.refillTop; --row) {
    console_.moveCursor(row, column - 5);
    console_.printText(c.lapLine(whole(n)), true);
    n = n - 1;
  }
  console_.moveCursor(whole(group.runningRow), column - 5);
  console_.printText(std::string(10, ' '));
  c.row = group.runningRow;
}

void LapTiming::redrawColumn(int car) {
  CarTimer& c = state_.car(car);
  const Group& group = groupOf(car);
  const int column = whole(c.column);
  const int firstRow = group.refillTop;
  const int lastRow = whole(group.runningRow);
  if (c.lapCount >= group.scrollRow - firstRow) {
    scrollColumn(car);
  } else {
    // Printed at the lap number's place, a lap line below lap 100 shows what lap marking
    // printed; the rows below the laps are blanked as wide as a lap line.
    const int laps = whole(c.lapCount);
    for (int row = firstRow; row <= lastRow; ++row) {
      console_.moveCursor(row, column - 5);
      if (row - firstRow < laps) {
        console_.printText(c.lapLine(row - firstRow + 1), true);
      } else {
        console_.printText(std::string(15, ' '));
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
