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
constexpr std::string_view kPitNotice =
    "Home: the next car key marks that car into or out of the pit lane";
constexpr std::string_view kPitWithdrawNotice =
    "Delete, Home: the next car key takes back that car's last pit mark";

// The running lap's width below 100 minutes: what a car's running-lap place holds.
constexpr std::size_t kRunningLapWidth = 9;

// The pit timer in a car's running-lap place, as wide as the running lap: "PIT 0:42 ".
std::string pitTimerText(float seconds) {
  std::string text = "PIT" + timeText(std::floor(seconds), 0);
  // Whole seconds, without the point that a time of no decimals ends in.
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.size() < kRunningLapWidth) text.resize(kRunningLapWidth, ' ');
  return text;
}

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
  if (!c.hasRunningLap() && !c.inPit()) return;
  if (!isDue(v.lastRefresh, console_.clockSeconds())) return;

  if (v.scrollDue) scrollColumn(car);
  console_.moveCursor(layout::runningLapRow(car, c.lapCount()), layout::carColumn(car));
  if (c.inPit()) {
    // The pit timer takes the running lap's place while the car stands in the pit lane.
    console_.printText(pitTimerText(clockDifference(console_.clockSeconds(), c.pitEntryClock())),
                       true);
  } else {
    const float running = clockDifference(console_.clockSeconds(), c.runningLapStart());
    console_.printText(timeText(running, 0) + "000", true);
  }
  v.lastRefresh = console_.clockSeconds();
}

void LapTiming::showRunningPlace(int car) {
  const run::Car& c = run_.car(car);
  CarView& v = view(car);
  // A full column waiting for its scroll has its last lap on the running lap's row yet.
  if (v.scrollDue) scrollColumn(car);
  console_.moveCursor(layout::runningLapRow(car, c.lapCount()), layout::carColumn(car));
  const float now = console_.clockSeconds();
  if (c.inPit()) {
    console_.printText(pitTimerText(clockDifference(now, c.pitEntryClock())), true);
  } else if (c.hasRunningLap()) {
    console_.printText(timeText(clockDifference(now, c.runningLapStart()), 0) + "000", true);
  } else {
    // An entry taken back from a car that has not crossed the line yet.
    console_.printText(std::string(kRunningLapWidth, ' '));
    return;
  }
  v.lastRefresh = now;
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
  if (c.inPit()) {
    // The pit timer as its last refresh showed it, unless that came before the entry.
    const float shown = clockDifference(v.lastRefresh, c.pitEntryClock());
    if (shown > clockDifference(console_.clockSeconds(), c.pitEntryClock())) return;
    console_.moveCursor(layout::runningLapRow(car, laps), column);
    console_.printText(pitTimerText(shown), true);
    return;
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
  std::string_view notice;
  switch (waiting) {
    case console::KeyDispatch::Withdraw: notice = kWithdrawNotice; break;
    case console::KeyDispatch::Split: notice = kSplitNotice; break;
    case console::KeyDispatch::Pit: notice = kPitNotice; break;
    case console::KeyDispatch::WithdrawPit: notice = kPitWithdrawNotice; break;
    default: break;
  }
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
    if (run_.car(car).hasRunningLap() || run_.car(car).inPit()) consider(view(car).lastRefresh);
  }
  if (!prefixNotice_.empty()) {
    // The notice goes when the time for the car key runs out, on a clock that may have passed
    // midnight since the prefix key.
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
