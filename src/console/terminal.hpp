// The two things of the outside world the console needs: a terminal and a clock.
#pragma once

#include <vector>

#include "console/keys.hpp"

namespace korvelin::console {

class Screen;

/// A place that shows the 80x25 screen and delivers keystrokes: the real terminal or a script.
class Terminal {
 public:
  virtual ~Terminal() = default;

  /// Brings what the user sees up to date with the screen model, sending only what changed.
  virtual void present(const Screen& screen, bool cursorVisible) = 0;

  /// Blocks until at least one keystroke has arrived or timeoutSeconds have passed (a negative
  /// timeout waits without limit, zero only collects what has already arrived), and appends
  /// the keystrokes that arrived to keys, in the order typed.
  virtual void waitForInput(double timeoutSeconds, std::vector<Key>& keys) = 0;

  /// Sounds the bell.
  virtual void bell() = 0;

  /// True once the program has been told from outside to end (hang-up, termination); the
  /// wait returns at once from then on.
  virtual bool stopRequested() const { return false; }
};

/// The time of day, the one time base of the program.
class Clock {
 public:
  virtual ~Clock() = default;

  /// Seconds since midnight as a single-precision number; returns to 0 at midnight.
  virtual float clockSeconds() = 0;

  /// Takes the time of day afresh from the system, as a run starts (F9) or goes on after a
  /// restart; notBefore (when >= 0) is the run's latest clock value, and a time of day that
  /// lies less than half a day behind it counts as a system clock set back since, so the clock
  /// goes on from notBefore instead. Between two such moments the clock counts on by a clock
  /// that is never set, so no step of the system's time of day reaches a lap. A clock that
  /// is its own time of day (a script) does nothing.
  virtual void takeTimeOfDay(float notBefore = -1) { (void)notBefore; }
};

/// The clock value of a time of day: ((h * 60 + m) * 60 + s) * 100 + hundredths, divided by 100
/// in extended precision and rounded once to single precision.
float clockValue(int hours, int minutes, int seconds, int hundredths);

}  // namespace korvelin::console
