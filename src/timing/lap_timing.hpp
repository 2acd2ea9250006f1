// Lap timing: the identifier screen, the timing screen and its live refresh loop, the start
// and finish keys and lap marking.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "run/run.hpp"

namespace korvelin::timing {

/// The lap-timing operation of main-menu key 2 and the handlers of its function keys. It
/// changes the program's run only through the run model's operations and draws the timing
/// screen from the model; what the screen itself must remember (when each running lap was
/// last shown, whether a full column waits for its scroll) it keeps for the life of the
/// program, since a timing screen entered again goes on showing the running laps.
class LapTiming {
 public:
  LapTiming(console::Console& console, run::RunModel& run) : console_(console), run_(run) {}

  /// The identifier screen, the timing screen set-up and the live refresh loop; ends with the
  /// main menu drawn again.
  void runLapTiming();

  /// Takes up a run rebuilt from its journal after a restart: the screen's own state as the
  /// restart left it (no running lap shown yet, full columns waiting for their scroll).
  void takeUpRun();

  /// The timing screen of a run taken up after a restart, as the start key left it and with
  /// every completed lap in its column, then the live refresh loop until F10; ends with the
  /// main menu drawn again.
  void resumeRun();

  /// Refresh passes, each followed by the wait for the next key or second, until F10.
  void refreshLoop();
  /// One pass of the refresh loop: the function keys' handlers, the elapsed time and the
  /// running laps that are due; false once the loop is to end.
  bool refreshPass();

 private:
  /// What the timing screen keeps of a car beside the model.
  struct CarView {
    float lastRefresh = 0;   ///< When the running lap (or the pit timer) was last shown.
    bool scrollDue = false;  ///< The column is full and its next refresh scrolls it.
    /// lastRefresh just before each press of the run, so that a withdrawal that leaves no
    /// lap running can put it back.
    std::vector<float> refreshBeforePress;
  };

  void identifierLoop();
  void drawIdentifierList();
  int readDigitKey();
  void setUpTimingScreen();
  void waitForNextRefresh();
  void onStartKey();
  void onFinishKey();
  /// F7 on the timing screen of a run that F10 finished, before the next F9: takes the finish
  /// back and goes on timing where it stopped, the keys as the start key leaves them.
  void onReopenKey();
  /// Binds F1 to F8 to lap marking.
  void bindCarKeys();
  /// The keys of a run being timed: F9 off and without its label, the car keys on, Delete,
  /// Insert and Home trapped.
  void armRunKeys();
  void markLap(int car);
  void withdrawLastPress(int car);
  /// Insert and the car key: splits car's last completed lap in two, as if the car had been
  /// pressed at its midpoint, and redraws its column.
  void splitLastLap(int car);
  /// Home and the car key: marks car entering the pit lane, or leaving it when it is there,
  /// and shows its running-lap place at once.
  void markPit(int car);
  /// Delete, Home and the car key: takes back car's last pit mark.
  void withdrawPitMark(int car);
  /// Prints car's running-lap place as it stands now: the pit timer while the car is in the
  /// pit lane, else its running lap, else blanks; and notes it refreshed.
  void showRunningPlace(int car);
  /// Cuts every identifier to the heading's 8 characters and 4 blanks, through the model.
  void cutIdentifiersToHeadings();
  void refreshRunningLap(int car);
  /// While Delete, Insert or Home waits for its car key, the status line says on row 2 what
  /// the key will do; once the key has come or the time has run out, the row shows again what it
  /// showed before.
  void showPrefixNotice();
  void returnToMainMenu();
  /// The refresh loop's scroll of car's full column: its newest lap lines above the running
  /// lap's row, which is blanked.
  void scrollColumn(int car);
  /// Draws car's whole column from the model, as the refresh loop shows it.
  void redrawColumn(int car);
  CarView& view(int car) { return cars_[static_cast<std::size_t>(car - 1)]; }

  console::Console& console_;
  run::RunModel& run_;
  std::array<CarView, run::kCars> cars_{};
  float lastElapsedRefresh_ = 0;  ///< When the elapsed time was last shown.
  std::string prefixNotice_;      ///< The notice of a waiting prefix key on row 2.
  bool leaving_ = false;          ///< Set by the finish key: the refresh loop ends.
};

/// Draws the headings of rows 3 and 13 with the first 8 characters of each identifier and the
/// elapsed-time label, and leaves the cursor at row 5, column 1.
void drawTimingHeadings(console::Console& console, const run::SetUp& setUp);

}  // namespace korvelin::timing
