// The live refresh loop of the timing screen: the elapsed time and every running lap counted
// up once a second, full columns scrolled, and the function keys handled between passes.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "figures/time_text.hpp"
#include "timing/lap_timing.hpp"
#include "timing/run_clock.hpp"
#include "timing/timing_layout.hpp"

namespace korvelin::timing {

using figures::lapLine;
using figures::timeText;

namespace {

constexpr int kFunctionKeys = 10;

// The characters of a lap line below 100 minutes, from the lap number to the blank after the
// lap text: what a redrawn column blanks on a row without a lap.
constexpr std::size_t kLapLineWidth = 15;

// What the next car key does while Delete or Insert waits for it.
constexpr std::string_view kWithdrawNotice =
    "Delete: the next car key takes back that car's last press";
constexpr std::string_view kSplitNotice =
    "Insert: the next car key splits that car's last lap in two";

}  // namespace

void LapTiming::refreshLoop() {
  while (refreshPass()) waitForNextRefresh();
}

bool LapTiming::refreshPass() {
  // After the wait for this pass.
  console_.checkEvents();
  showPrefixNotice();
  std::array<bool, kFunctionKeys + 1> held{};
  for (int key = 1; key <= kFunctionKeys; ++key) {
    if (console_.isArmed(key)) {
      console_.holdKey(key);
      held[key] = true;
    }
  }

  if (isDue(lastElapsedRefresh_, console_.clockSeconds()) && run_.started()) {
    const float seconds = std::floor(clockDifference(console_.clockSeconds(), run_.startClock()));
    console_.moveCursor(layout::kElapsedRow, layout::kElapsedColumn);
    console_.printText(timeText(seconds, 0));
    lastElapsedRefresh_ = console_.clockSeconds();
  }

  for (int car = 1; car <= run::kCars; ++car) {
    refreshRunningLap(car);
  }

  for (int key = 1; key <= kFunctionKeys; ++key) {
    if (held[key]) console_.armKey(key);
  }
  // The handlers of presses remembered during the pass run here, before the end test, so
  // that the pass in which F10 was handled is the last one.
  console_.checkEvents();
  return !leaving_;
}

void LapTiming::refreshRunningLap(int car) {
  const run::Car& c = run_.car(car);
  CarView& v = view(car);
  if (!c.hasRunningLap()) return;
  if (!isDue(v.lastRefresh, console_.clockSeconds())) return;

  if (v.scrollDue) scrollColumn(car);
  console_.moveCursor(layout::runningLapRow(car, c.lapCount()), layout::carColumn(car));
  const float running = clockDifference(console_.clockSeconds(), c.runningLapStart());
  console_.printText(timeText(running, 0) + "000", true);
  v.lastRefresh = console_.clockSeconds();
}

void LapTiming::scrollColumn(int car) {
  // The running lap takes the last row and the rows above it show the latest completed laps,
  // bottom up.
  const run::Car& c = run_.car(car);
  const layout::Group& group = layout::groupOf(car);
  const int column = layout::carColumn(car) - layout::kLapNumberOffset;
  int n = c.lapCount();
  for (int row = group.lastRow - 1; row >= group.firstRow; --row) {
    console_.moveCursor(row, column);
    console_.printText(lapLine(c, n), true);
    n = n - 1;
  }
  console_.moveCursor(group.lastRow, column);
  console_.printText(std::string(10, ' '));
  view(car).scrollDue = false;
}

void LapTiming::redrawColumn(int car) {
  const run::Car& c = run_.car(car);
  const CarView& v = view(car);
  const layout::Group& group = layout::groupOf(car);
  const int column = layout::carColumn(car);
  const int laps = c.lapCount();
  if (laps >= layout::fullColumnLaps(car)) {
    scrollColumn(car);
  } else {
    // Printed at the lap number's place, a lap line below lap 100 shows what lap marking
    // printed; the rows below the laps are blanked as wide as a lap line.
    for (int row = group.firstRow; row <= group.lastRow; ++row) {
      console_.moveCursor(row, column - layout::kLapNumberOffset);
      if (row - group.firstRow < laps) {
        console_.printText(lapLine(c, row - group.firstRow + 1), true);
      } else {
        console_.printText(std::string(kLapLineWidth, ' '));
      }
    }
  }
  if (!c.hasRunningLap()) return;

  // The running lap as its last refresh showed it; refreshed only before the press it now
  // runs from, it has not been shown yet.
  const float shown = clockDifference(v.lastRefresh, c.runningLapStart());
  if (shown > clockDifference(console_.clockSeconds(), c.runningLapStart())) return;
  console_.moveCursor(layout::runningLapRow(car, laps), column);
  console_.printText(timeText(shown, 0) + "000", true);
}

void LapTiming::showPrefixNotice() {
  const console::KeyDispatch::Action waiting = console_.waitingPrefix();
  const std::string_view notice = waiting == console::KeyDispatch::Withdraw ? kWithdrawNotice
                                  : waiting == console::KeyDispatch::Split  ? kSplitNotice
                                                                            : std::string_view();
  // The status line gives the row back when the notice ends.
  console_.statusLine().setPrefixNotice(notice);
  prefixNotice_ = notice;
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
  if (run_.started()) consider(lastElapsedRefresh_);
  for (int car = 1; car <= run::kCars; ++car) {
    if (run_.car(car).hasRunningLap()) consider(view(car).lastRefresh);
  }
  if (!prefixNotice_.empty()) {
    // The notice goes when the time for the car key runs out, on a clock that may have passed
    // midnight since Delete or Insert.
    const float came = console_.prefixTime();
    float lapses = came + console::Console::kWithdrawSeconds;
    if (lapses >= kSecondsPerDay && now < came) lapses -= kSecondsPerDay;
    if (now > lapses) dueNow = true;
    if (!deadline || lapses < *deadline) deadline = lapses;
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
