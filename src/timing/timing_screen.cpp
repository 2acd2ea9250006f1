// The timing screen: its headings, its set-up, and the start and finish keys that frame a run.
#include <algorithm>

#include "frame/main_screens.hpp"
#include "timing/lap_timing.hpp"
#include "timing/timing_layout.hpp"

namespace korvelin::timing {
namespace {

constexpr int kStartKey = 9;
constexpr int kFinishKey = 10;

// The first heading of a group carries a blank in front.
constexpr const char* kHeadingTexts[4] = {" Lap ", "Lap ", "Lap ", "Lap "};

void drawHeadingRow(console::Console& console, int row, const std::string* names) {
  console.moveCursor(row, 1);
  console.printText(std::string(78, ' '), true);
  for (int i = 0; i < 4; ++i) {
    console.moveCursor(row, layout::kHeadingColumns[i]);
    console.printText(kHeadingTexts[i] + names[i], true);
  }
}

}  // namespace

void drawTimingHeadings(console::Console& console, std::array<std::string, kCars>& names) {
  for (std::string& name : names) name = name.substr(0, 8);
  drawHeadingRow(console, layout::kUpperGroup.headingRow, &names[0]);
  drawHeadingRow(console, layout::kLowerGroup.headingRow, &names[4]);
  console.moveCursor(layout::kElapsedRow, 1);
  console.printText("  ELAPSED TIME =          ");
  console.moveCursor(5, 1);
}

void LapTiming::drawHeadingsAndCutNames() {
  std::array<std::string, kCars> names;
  for (int car = 1; car <= kCars; ++car) names[car - 1] = state_.car(car).carName;
  drawTimingHeadings(console_, names);
  for (int car = 1; car <= kCars; ++car) {
    std::string name = names[car - 1];
    name.resize(12, ' ');
    if (state_.car(car).carName == name) continue;
    state_.car(car).carName = name;
    events_->identifierChanged(car, name);
  }
}

void LapTiming::setUpTimingScreen() {
  console_.clearScreen();
  frame::drawHeader(console_);
  drawHeadingsAndCutNames();
  state_.leaveTiming = 0;
  console_.bindKey(1, [this] { onCarKey1(); });
  console_.bindKey(2, [this] { onCarKey2(); });
  console_.bindKey(3, [this] { onCarKey3(); });
  console_.bindKey(4, [this] { onCarKey4(); });
  console_.bindKey(5, [this] { onCarKey5(); });
  console_.bindKey(6, [this] { onCarKey6(); });
  console_.bindKey(7, [this] { onCarKey7(); });
  console_.bindKey(8, [this] { onCarKey8(); });
  for (int car = 1; car <= kCars; ++car) {
    console_.bindWithdrawal(car, [this, car] { withdrawLastPress(car); });
  }
  console_.bindKey(kStartKey, [this] { onStartKey(); });
  console_.bindKey(kFinishKey, [this] { onFinishKey(); });
  for (int car = 1; car <= kCars; ++car) console_.setKeyLabel(car, state_.car(car).carName);
  console_.setKeyLabel(kStartKey, "Initize");
  console_.setKeyLabel(kFinishKey, "Quit");
  console_.showKeyLegend();
  // The car keys stay off until the start key arms them.
  console_.armKey(kStartKey);
  console_.armKey(kFinishKey);
}

void LapTiming::onStartKey() {
  console_.clearScreen();
  frame::drawHeader(console_);
  drawHeadingsAndCutNames();
  console_.setKeyLabel(kStartKey, "");
  // Off after its first press, so that a second press cannot throw away a run being timed.
  console_.disarmKey(kStartKey);
  for (int car = 1; car <= kCars; ++car) console_.armKey(car);
  // From here to the finish key Delete never reaches the keyboard queue: it withdraws presses.
  console_.trapWithdrawKey(true);
  state_.timingStarted = 1;
  state_.startTime = console_.clockSeconds();
  state_.lastElapsedRefresh = console_.clockSeconds();
  state_.resetRun();
  events_->runStarted(state_);
}

void LapTiming::resumeRun() {
  setUpTimingScreen();
  // The keys as the start key leaves them: F9 off and without its label, the car keys on.
  console_.setKeyLabel(kStartKey, "");
  console_.disarmKey(kStartKey);
  for (int car = 1; car <= kCars; ++car) console_.armKey(car);
  console_.trapWithdrawKey(true);
  for (int car = 1; car <= kCars; ++car) {
    CarTimer& c = state_.car(car);
    // Each column with its laps as the refresh loop draws it; the running laps and the elapsed
    // time are all due at the first pass.
    c.lastRefresh = c.lapStart;
    if (c.lapCount > 0) redrawColumn(car);
    c.lastRefresh = 0;
  }
  state_.lastElapsedRefresh = state_.startTime;
  refreshLoop();
  returnToMainMenu();
}

void LapTiming::onFinishKey() {
  console_.hideKeyLegend();
  for (int key = 1; key <= kFinishKey; ++key) console_.disarmKey(key);
  console_.trapWithdrawKey(false);
  state_.leaveTiming = 1;
  float largest = 0;
  for (int car = 1; car <= kCars; ++car) largest = std::max(largest, state_.car(car).lapCount);
  state_.maxLapCount = largest;
  events_->runFinished();
}

}  // namespace korvelin::timing
