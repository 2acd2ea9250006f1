#include "console/key_dispatch.hpp"

namespace korvelin::console {
namespace {

// Clears a flag when a handler leaves, also by an exception.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningFlag() { flag_ = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& flag_;
};

// The keys a key number in arm, disarm and hold stands for.
template <typename Each>
void forKeys(int key, Each each) {
  for (int k = key == 0 ? 1 : key; k <= (key == 0 ? trap::Count : key); ++k) each(k);
}

}  // namespace

int KeyDispatch::Slot::due() const {
  if (!armed || held) return kActions;
  for (int a = 0; a < kActions; ++a) {
    if (pending[a] && handlers[a]) return a;
  }
  return kActions;
}

void KeyDispatch::bind(int key, Action action, Handler handler) {
  Slot& s = slot(key);
  s.handlers[action] = std::move(handler);
  if (s.armed && s.pending[action]) marksSet_ = true;
}

void KeyDispatch::arm(int key) {
  forKeys(key, [this](int k) {
    Slot& s = slot(k);
    s.armed = true;
    s.held = false;
    // A press remembered while the key was held is due now; the next check point only looks
    // when the flag is set.
    if (s.due() != kActions) marksSet_ = true;
  });
}

void KeyDispatch::disarm(int key) {
  forKeys(key, [this](int k) {
    Slot& s = slot(k);
    s.armed = false;
    s.held = false;
    s.pending.fill(false);
  });
}

void KeyDispatch::hold(int key) {
  forKeys(key, [this](int k) { slot(k).held = true; });
}

void KeyDispatch::takeIn(int key, Action action) {
  // The marks of one key are taken in withdrawal first, so a press mark beside a withdrawal
  // mark came after it: a withdrawal that finds a press mark is simply that press forgotten,
  // and so is a pit mark's withdrawal that finds a pit mark.
  if (const Action undone = withdrawn(action); undone != kActions && marks_[undone][key - 1]) {
    marks_[undone][key - 1] = false;
  } else {
    marks_[action][key - 1] = true;
  }
  marksSet_ = true;
}

void KeyDispatch::runCheckPoint() {
  if (handlerRunning_) return;
  for (;;) {
    marksSet_ = false;
    for (int k = 0; k < trap::Count; ++k) {
      Slot& s = slots_[k];
      const bool live = s.armed || s.held;
      for (int a = 0; a < kActions; ++a) {
        if (!marks_[a][k]) continue;
        marks_[a][k] = false;
        // A key disarmed since the keystroke drops it, a press already waiting absorbs it,
        // and a trapped key without a handler (F11, F12, the keypad arrows) only swallows it.
        if (!live || !s.handlers[a]) continue;
        if (const Action undone = withdrawn(static_cast<Action>(a));
            undone != kActions && s.pending[undone]) {
          // The press (or pit mark) being withdrawn is still waiting for its handler: it
          // never runs.
          s.pending[undone] = false;
        } else {
          s.pending[a] = true;
        }
      }
    }
    Slot* due = nullptr;
    int action = kActions;
    for (Slot& s : slots_) {
      action = s.due();
      if (action != kActions) {
        due = &s;
        break;
      }
    }
    if (due == nullptr) return;
    due->pending[action] = false;
    due->held = true;
    {
      RunningFlag running(handlerRunning_);
      // A copy, so that a handler may bind its own key anew while it runs.
      Handler handler = due->handlers[action];
      handler();
    }
    if (due->armed) due->held = false;
  }
}

}  // namespace korvelin::console
