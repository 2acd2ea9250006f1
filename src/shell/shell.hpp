// The program's main line: start-up, the units question, the main menu and its dispatch,
// the track length and the quit question.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "timing/lap_timing.hpp"
#include "timing/timing_state.hpp"

namespace korvelin::shell {

/// The program over one console; its state lives as long as the program.
class Shell {
 public:
  explicit Shell(console::Console& console);

  /// Start-up and the main menu until the quit question is answered yes; returns the exit
  /// status (0).
  int run();

  void startUp();
  void askUnits();
  void mainMenu();
  void askTrackLength();
  void confirmQuit();

  timing::TimingState& timingState() { return timing_; }
  const timing::TimingState& timingState() const { return timing_; }
  std::int16_t unitSystem() const { return unitSystem_; }
  float trackLength() const { return trackLength_; }
  float quitConfirmed() const { return quitConfirmed_; }

 private:
  console::Console& console_;
  timing::TimingState timing_;
  timing::LapTiming lapTiming_;
  std::int16_t unitSystem_ = 0;
  float trackLength_ = 0;
  float quitConfirmed_ = 0;
};

}  // namespace korvelin::shell
