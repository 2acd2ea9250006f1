// The place the console shows its screen and reads its keys; the clock it reads is
// system/clock.hpp's.
#pragma once

#include <vector>

#include "console/keys.hpp"
#include "system/clock.hpp"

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

}  // namespace korvelin::console
