// A terminal and a clock driven by a script, for tests: keystrokes at set clock values, and a
// clock that jumps to the next scripted moment whenever the program waits, so nothing sleeps.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "console/keys.hpp"
#include "console/terminal.hpp"

namespace korvelin::console {

/// Thrown out of the wait when the script has run out, which ends a scenario cleanly.
struct ScriptEnded {};

/// A clock that a test sets by hand. It counts seconds from the midnight that begins the
/// script and gives the time of day, so a script can run past midnight.
class ScriptedClock : public system::Clock {
 public:
  explicit ScriptedClock(double start = 0) : now_(start) {}

  /// The time of day as a single-precision number; 86400 seconds after start it is 0 again.
  float clockSeconds() override;

  /// Seconds since the midnight that began the script.
  double now() const { return now_; }
  void set(double seconds) { now_ = seconds; }

 private:
  double now_;
};

/// A terminal that plays a script of keystrokes at scripted clock values.
class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(ScriptedClock& clock) : clock_(clock) {}

  // Building the script. Keystrokes come at the moment of the latest at(), or at once.

  /// Later keystrokes arrive when the clock reaches seconds (counted from the script's
  /// midnight); with no keystroke after it, the program's wait simply ends at that moment.
  ScriptedTerminal& at(double seconds);
  ScriptedTerminal& press(Key key);
  /// Each byte of text as the ordinary key of that character code.
  ScriptedTerminal& type(std::string_view text);
  /// The text and Enter.
  ScriptedTerminal& line(std::string_view text);

  // The terminal.

  void present(const Screen& screen, bool cursorVisible) override;
  /// Delivers every keystroke due by now; otherwise moves the clock on to the next scripted
  /// moment or the end of the timeout, whichever comes first. Throws ScriptEnded when the
  /// program waits and the script holds nothing more.
  void waitForInput(double timeoutSeconds, std::vector<Key>& keys) override;
  void bell() override { ++bells_; }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  bool cursorVisible() const { return cursorVisible_; }
  /// Scripted moments and keystrokes not yet delivered.
  std::size_t remaining() const { return events_.size(); }

 private:
  struct Event {
    double time;
    bool hasKey;
    Key key;
  };

  ScriptedClock& clock_;
  std::deque<Event> events_;
  double cursorTime_ = -1;
  int bells_ = 0;
  int presents_ = 0;
  bool cursorVisible_ = false;
};

}  // namespace korvelin::console
