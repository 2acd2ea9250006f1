// The timing screen: its headings, its set-up, and the start and finish keys that frame a run.
#include <string>

#include "frame/main_screens.hpp"
#include "timing/lap_timing.hpp"
#include "timing/timing_layout.hpp"

namespace korvelin::timing {
namespace {

constexpr int kStartKey = 9;
constexpr int kFinishKey = 10;
// The key that takes back the finish of a run shown again before the next start; the help
// pages name it.
constexpr int kReopenKey = 7;

// The first heading of a group carries a blank in front.
constexpr const char* kHeadingTexts[4] = {" Lap ", "Lap ", "Lap ", "Lap "};

void drawHeadingRow(console::Console& console, int row, const run::SetUp& setUp, int firstCar) {
  console.moveCursor(row, 1);
  console.printText(std::string(78, ' '), true);
  for (int i = 0; i < 4; ++i) {
    console.moveCursor(row, layout::kHeadingColumns[i]);
    console.printText(
        kHeadingTexts[i] + setUp.identifier(firstCar + i).substr(0, layout::kHeadingNameLength),
        true);
  }
}

}  // namespace

void drawTimingHeadings(console::Console& console, const run::SetUp& setUp) {
  drawHeadingRow(console, layout::kUpperGroup.headingRow, setUp, 1);
  drawHeadingRow(console, layout::kLowerGroup.headingRow, setUp, 5);
  console.moveCursor(layout::kElapsedRow, 1);
  console.printText("  ELAPSED TIME =          ");
  console.moveCursor(5, 1);
}

void LapTiming::cutIdentifiersToHeadings() {
  for (int car = 1; car <= run::kCars; ++car) {
    const std::string& identifier = run_.setUp().identifier(car);
    std::string cut = identifier.substr(0, layout::kHeadingNameLength);
    cut.resize(run::kIdentifierLength, ' ');
    if (cut != identifier) run_.changeIdentifier(car, cut);
  }
}

void LapTiming::setUpTimingScreen() {
  console_.clearScreen();
  frame::drawHeader(console_);
  cutIdentifiersToHeadings();
  drawTimingHeadings(console_, run_.setUp());
  console_.statusLine().showState(true);
  leaving_ = false;
  bindCarKeys();
  for (int car = 1; car <= run::kCars; ++car) {
    console_.bindWithdrawal(car, [this, car] { withdrawLastPress(car); });
    console_.bindSplit(car, [this, car] { splitLastLap(car); });
    console_.bindPit(car, [this, car] { markPit(car); });
    console_.bindPitWithdrawal(car, [this, car] { withdrawPitMark(car); });
  }
  console_.bindKey(kStartKey, [this] { onStartKey(); });
  console_.bindKey(kFinishKey, [this] { onFinishKey(); });
  for (int car = 1; car <= run::kCars; ++car) {
    console_.setKeyLabel(car, run_.setUp().identifier(car));
  }
  console_.setKeyLabel(kStartKey, "Initize");
  console_.setKeyLabel(kFinishKey, "Quit");
  console_.showKeyLegend();
  // The car keys stay off until the start key arms them.
  console_.armKey(kStartKey);
  console_.armKey(kFinishKey);
  // A run that the finish key ended can be taken up again until a new one starts: an F10
  // pressed by accident must not cost the rest of the race.
  if (run_.finished()) {
    console_.bindKey(kReopenKey, [this] { onReopenKey(); });
    console_.armKey(kReopenKey);
  }
}

void LapTiming::bindCarKeys() {
  for (int car = 1; car <= run::kCars; ++car) {
    console_.bindKey(car, [this, car] { markLap(car); });
  }
}

void LapTiming::armRunKeys() {
  console_.setKeyLabel(kStartKey, "");
  // Off after its first press, so that a second press cannot throw away a run being timed.
  console_.disarmKey(kStartKey);
  for (int car = 1; car <= run::kCars; ++car) console_.armKey(car);
  // From here to the finish key Delete, Insert and Home never reach the keyboard queue: they
  // withdraw presses, split laps and mark the pit lane.
  console_.trapWithdrawKey(true);
  console_.trapSplitKey(true);
  console_.trapPitKey(true);
  prefixNotice_.clear();
}

void LapTiming::onStartKey() {
  console_.clearScreen();
  frame::drawHeader(console_);
  cutIdentifiersToHeadings();
  drawTimingHeadings(console_, run_.setUp());
  // F7 is car 7's key again in the new run.
  bindCarKeys();
  armRunKeys();
  // The run's time of day is the system's at F9, carried on from here by a clock that is never
  // set: a step of the system clock during the run changes no lap.
  console_.takeTimeOfDay();
  const float clock = console_.clockSeconds();
  lastElapsedRefresh_ = clock;
  for (CarView& car : cars_) {
    car.scrollDue = false;
    car.refreshBeforePress = {};
  }
  run_.start(clock);
}

void LapTiming::takeUpRun() {
  for (int car = 1; car <= run::kCars; ++car) {
    CarView& v = view(car);
    v.lastRefresh = 0;
    v.scrollDue = run_.car(car).lapCount() >= layout::fullColumnLaps(car);
    v.refreshBeforePress.assign(run_.car(car).presses().size(), 0.0f);
  }
  lastElapsedRefresh_ = run_.startClock();
}

void LapTiming::resumeRun() {
  setUpTimingScreen();
  armRunKeys();
  for (int car = 1; car <= run::kCars; ++car) {
    // Each column with its laps as the refresh loop draws it; the running laps and the elapsed
    // time are all due at the first pass.
    CarView& v = view(car);
    v.lastRefresh = run_.car(car).runningLapStart();
    if (run_.car(car).lapCount() > 0) redrawColumn(car);
    v.lastRefresh = 0;
  }
  lastElapsedRefresh_ = run_.startClock();
  refreshLoop();
  returnToMainMenu();
}

void LapTiming::onReopenKey() {
  // Journaled by the model's observers before the screen changes.
  if (!run_.reopen()) return;
  bindCarKeys();
  armRunKeys();
  // Every column as it stood when the finish key was pressed, its running lap as its last
  // refresh showed it: the clock has run on, and so have the running laps.
  for (int car = 1; car <= run::kCars; ++car) redrawColumn(car);
}

void LapTiming::onFinishKey() {
  console_.hideKeyLegend();
  for (int key = 1; key <= kFinishKey; ++key) console_.disarmKey(key);
  console_.trapWithdrawKey(false);
  console_.trapSplitKey(false);
  console_.trapPitKey(false);
  // The main menu's screen takes the place of a notice still shown.
  prefixNotice_.clear();
  console_.statusLine().setPrefixNotice({});
  leaving_ = true;
  run_.finish(console_.clockSeconds());
}

}  // namespace korvelin::timing
