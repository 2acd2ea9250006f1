// Function-key events: which trappable keys are armed, held or off, the presses taken in for
// them, and the check point that runs their handlers.
//
// When a check point is needed. A handler runs only at a check point, so that every step of
// the program sees the state the handlers change either wholly before or wholly after a press.
// A press is taken in only by these steps:
//   - a wait or a keyboard read (Console's waitForKey, waitUntil, readKey, inputText,
//     inputNumber), which take in the keystrokes that arrived;
//   - re-arming a held key, which releases the presses it remembered while held.
// (Binding a handler releases a remembered press too, but only of a key that is armed, and
// keys are bound before they are armed.) So a check point goes after each of these steps and
// before the next thing the program draws or decides: in a loop that reads keys, right after
// its read; in a loop that waits for a deadline, at the top of the pass the wait leads to;
// after re-arming held keys. Drawing, reading the clock and changing the program's own state
// take no press in: a step made of those needs no check point, and one placed there does
// nothing. A check point inside a handler does nothing either; the presses that arrive while
// it runs are handled after it, each in its key's turn.
#pragma once

#include <array>
#include <functional>

#include "console/keys.hpp"

namespace korvelin::console {

class KeyDispatch {
 public:
  using Handler = std::function<void()>;

  /// What a keystroke of a trapped key asks for, in the order in which they run when one key
  /// has several due: the withdrawal of its latest press (the key came after the withdraw
  /// key), the withdrawal of its latest pit mark (after the withdraw key and the pit key),
  /// the split of its latest lap (after the split key), its pit mark (after the pit key), or
  /// its press. Another kind of keystroke is one more entry here, with its handler bound by
  /// bind like the others.
  enum Action { Withdraw, WithdrawPit, Split, Pit, Press, kActions };

  /// The action a withdrawal takes back, which it cancels while that is still waiting:
  /// Press for Withdraw, Pit for WithdrawPit; kActions for the others.
  static constexpr Action withdrawn(Action action) {
    return action == Withdraw ? Press : action == WithdrawPit ? Pit : kActions;
  }

  // Key 0 in arm, disarm and hold means every trappable key.

  /// Makes handler the one that runs for action of key (1 to 10).
  void bind(int key, Action action, Handler handler);
  void arm(int key);
  void disarm(int key);
  void hold(int key);

  bool isArmed(int key) const { return slot(key).armed; }
  bool isHeld(int key) const { return slot(key).held; }
  bool isPending(int key, Action action) const { return slot(key).pending[action]; }
  bool hasHandler(int key, Action action) const { return bool(slot(key).handlers[action]); }
  /// True while key is armed or held: its keystrokes come here, never to the keyboard queue.
  bool traps(int key) const { return slot(key).armed || slot(key).held; }

  /// Takes in one keystroke of a trapped key. A withdrawal drops the key's press (or pit mark)
  /// that no check point has taken in yet; otherwise the check point settles it.
  void takeIn(int key, Action action);

  /// True when the next check point has something to look at; the waits end at once then.
  bool marksSet() const { return marksSet_; }

  /// A check point: takes in the press marks and runs every due handler. With no mark set it
  /// costs one test of one flag.
  void checkPoint() {
    if (marksSet_) runCheckPoint();
  }

 private:
  struct Slot {
    bool armed = false;
    bool held = false;
    std::array<bool, kActions> pending{};  // taken in, its handler not yet run
    std::array<Handler, kActions> handlers;

    // The first action whose handler is due, or kActions.
    int due() const;
  };

  Slot& slot(int key) { return slots_[key - 1]; }
  const Slot& slot(int key) const { return slots_[key - 1]; }
  void runCheckPoint();

  std::array<Slot, trap::Count> slots_{};
  std::array<std::array<bool, trap::Count>, kActions> marks_{};
  // Written only by the program's own thread, like everything here.
  bool marksSet_ = false;
  bool handlerRunning_ = false;
};

}  // namespace korvelin::console
