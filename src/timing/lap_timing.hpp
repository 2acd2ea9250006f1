// Lap timing: the identifier screen, the timing screen and its live refresh loop, the start
// and finish keys and lap marking.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "timing/run_events.hpp"
#include "timing/timing_state.hpp"

namespace korvelin::timing {

/// The lap-timing operation of main-menu key 2 and the handlers of its function keys. It works
/// on the program's one timing state and keeps nothing of its own between two entries.
class LapTiming {
 public:
  LapTiming(console::Console& console, TimingState& state) : console_(console), state_(state) {}

  /// The identifier screen, the timing screen set-up and the live refresh loop; ends with the
  /// main menu drawn again.
  void runLapTiming();

  /// Sends the run's events to events from now on; without it nobody follows them.
  void setRunEvents(RunEvents& events) { events_ = &events; }

  /// The timing screen of a run rebuilt after a restart, as the start key left it and with
  /// every completed lap in its column, then the live refresh loop until F10; ends with the
  /// main menu drawn again.
  void resumeRun();

  // The identifier screen.

  /// Shows the identifier screen until key 9, taking an identifier for each car key 1 to 8.
  void identifierLoop();
  /// Prints the eight car labels and identifiers on rows 4 to 7.
  void drawIdentifierList();
  /// Waits for one of the keys 1 to 9 and returns its value; every other key is dropped.
  int readDigitKey();

  // The timing screen.

  /// Draws the timing screen, binds and labels F1 to F10, shows the legend, arms F9 and F10.
  void setUpTimingScreen();
  /// Refresh passes, each followed by the wait for the next key or second, until F10.
  void refreshLoop();
  /// One pass of the refresh loop; false once the loop is to end.
  bool refreshPass();
  /// Waits until a key arrives or the next moment at which an item shown once a second is due.
  void waitForNextRefresh();

  // The function-key handlers.

  /// F9: starts a new run on a freshly drawn timing screen.
  void onStartKey();
  /// F10: switches every function key off, notes the largest lap count and ends the loop.
  void onFinishKey();
  /// A press of car's key (1 to 8): starts its first lap or completes a lap and starts the next.
  void markLap(int car);
  /// Delete and car's key (1 to 8) during a run: takes the car's latest press back and draws
  /// its column as it would stand without that press.
  void withdrawLastPress(int car);
  /// The handler of F1: lap marking for car 1.
  void onCarKey1() { markLap(1); }
  /// The handler of F2: lap marking for car 2.
  void onCarKey2() { markLap(2); }
  /// The handler of F3: lap marking for car 3.
  void onCarKey3() { markLap(3); }
  /// The handler of F4: lap marking for car 4.
  void onCarKey4() { markLap(4); }
  /// The handler of F5: lap marking for car 5.
  void onCarKey5() { markLap(5); }
  /// The handler of F6: lap marking for car 6.
  void onCarKey6() { markLap(6); }
  /// The handler of F7: lap marking for car 7.
  void onCarKey7() { markLap(7); }
  /// The handler of F8: lap marking for car 8.
  void onCarKey8() { markLap(8); }

 private:
  /// The heading draw of the set-up and the start key: cuts every carName to 8 characters and
  /// 4 blanks.
  void drawHeadingsAndCutNames();
  /// The running-lap step of the refresh pass for one car.
  void refreshRunningLap(int car);
  /// Clears the screen and draws the main menu after the refresh loop has ended.
  void returnToMainMenu();
  /// The refresh loop's scroll of car's full column: its newest lap lines above the running
  /// lap's row, which is blanked and becomes the car's row.
  void scrollColumn(int car);
  /// Draws car's whole column from its record, as the refresh loop shows it.
  void redrawColumn(int car);

  console::Console& console_;
  TimingState& state_;
  NoRunEvents noEvents_;
  RunEvents* events_ = &noEvents_;
};

/// Draws the headings of rows 3 and 13 and the elapsed-time label; cuts each name to its
/// first 8 characters in place and leaves the cursor at row 5, column 1.
void drawTimingHeadings(console::Console& console, std::array<std::string, kCars>& names);

}  // namespace korvelin::timing
