/*
 * Plays a queue of timed events against a hand-set clock. The builders append at the back and
 * waitForInput takes from the front, so a moment scripted out of order is held until the later one
 * before it is due.
 */
#include "support/scripted_terminal.hpp"

#include <cmath>

namespace korvelin::console {

// The remainder is taken in double before narrowing: 86405 gives 5.
float ScriptedClock::clockSeconds() { return static_cast<float>(std::fmod(now_, 86400.0)); }

ScriptedTerminal& ScriptedTerminal::at(double seconds) {
  cursorTime_ = seconds;
  events_.push_back(Event{seconds, false, {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::press(Key key) {
  events_.push_back(Event{cursorTime_, true, key});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::type(std::string_view text) {
  // Through an unsigned byte, so that characters above 127 don't turn negative where char is
  // signed.
  for (char ch : text) press(charKey(static_cast<std::uint8_t>(ch)));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::line(std::string_view text) {
  type(text);
  return press(charKey(13));
}

void ScriptedTerminal::present(const Screen&, bool cursorVisible) {
  ++presents_;
  cursorVisible_ = cursorVisible;
}

void ScriptedTerminal::waitForInput(double timeoutSeconds, std::vector<Key>& keys) {
  // Delivers what is due by now; true when that was a keystroke or a scripted moment.
  auto deliverDue = [&] {
    bool any = false;
    while (!events_.empty() && events_.front().time <= clock_.now()) {
      if (events_.front().hasKey) keys.push_back(events_.front().key);
      events_.pop_front();
      any = true;
    }
    return any;
  };

  // A zero timeout only polls: it returns before the throw below, even with the script used up.
  if (deliverDue() || timeoutSeconds == 0) return;
  if (events_.empty()) throw ScriptEnded{};
  const double next = events_.front().time;
  // A negative timeout waits without limit. At 10 with timeout 2 and the next event at 15, the
  // clock stops at 12 and no key arrives.
  if (timeoutSeconds > 0 && clock_.now() + timeoutSeconds < next) {
    clock_.set(clock_.now() + timeoutSeconds);
    return;
  }
  clock_.set(next);
  deliverDue();
}

}  // namespace korvelin::console
