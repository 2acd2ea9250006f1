// Lap timing: the identifier screen, the timing screen and its live refresh loop, the start
// and finish keys and lap marking.
#pragma once

#include "console/console.hpp"
#include "timing/timing_state.hpp"

namespace korvelin::timing {

/// The lap-timing operation of main-menu key 2 and the handlers of its function keys.
class LapTiming {
 public:
  LapTiming(console::Console& console, TimingState& state) : console_(console), state_(state) {}

  /// The identifier screen, the timing screen set-up and the live refresh loop; ends with the
  /// main menu drawn again.
  void runLapTiming();

  void onStartKey();
  void onFinishKey();
  void markLap(int car);

  // The pieces, for tests.
  void drawIdentifierList();
  int readDigitKey();
  void setUpTimingScreen();
  void refreshLoop();
  /// One pass of the refresh loop; false once the loop is to end.
  bool refreshPass();

 private:
  console::Console& console_;
  TimingState& state_;
};

/// Draws the headings of rows 3 and 13 and the elapsed-time label; cuts each name to its
/// first 8 characters in place.
void drawTimingHeadings(console::Console& console, std::array<std::string, kCars>& names);

}  // namespace korvelin::timing
