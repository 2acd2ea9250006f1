#include "console/console.hpp"

#include <algorithm>

#include "console/line_editor.hpp"
#include "console/line_items.hpp"

namespace korvelin::console {
namespace {

// The plain function key F1..F10 of a keystroke, or 0. Only the unshifted keys type their
// labels; their Shift, Ctrl and Alt forms read as extended keys.
int labelKey(const Key& key) {
  if (key.extended() && key.scan >= scan::F1 && key.scan <= scan::F10) {
    return key.scan - scan::F1 + 1;
  }
  return 0;
}

bool isUnlabelledExtra(const Key& key) {
  return key.extended() && (key.scan == scan::F11 || key.scan == scan::F12);
}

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

}  // namespace

Console::Console(Terminal& terminal, Clock& clock) : terminal_(terminal), clock_(clock) {}

void Console::clearScreen() { screen_.clearScreen(); }
void Console::moveCursor(int row, int column) { screen_.moveCursor(row, column); }
void Console::printText(std::string_view text, bool endLine) { screen_.printText(text, endLine); }
void Console::setColours(int foreground, int background) {
  screen_.setColours(foreground, background);
}
void Console::setKeyLabel(int key, std::string_view text) { screen_.setKeyLabel(key, text); }
void Console::showKeyLegend() { screen_.showKeyLegend(); }
void Console::hideKeyLegend() { screen_.hideKeyLegend(); }

// Keyboard layer.

void Console::takeIn(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    if (withdrawKeyTrapped_ && key.extended() && key.scan == scan::Delete) {
      withdrawKeyAt_ = clock_.clockSeconds();
      continue;
    }
    bool withdrawing = false;
    if (withdrawKeyAt_) {
      float since = clock_.clockSeconds() - *withdrawKeyAt_;
      if (since < 0) since += 86400;  // the clock passed midnight since the Delete
      withdrawing = since <= kWithdrawSeconds;
      withdrawKeyAt_.reset();
    }
    const int trapped = trappableKey(key);
    if (trapped != 0) {
      const KeyEventSlot& slot = slots_[trapped - 1];
      if (slot.armed || slot.held) {
        if (withdrawing && slot.withdrawHandler) {
          // A press not yet taken in is simply forgotten; the marks of one key are taken in
          // withdrawal first, so a press mark beside a withdrawal mark came after it.
          if (marks_[trapped - 1]) {
            marks_[trapped - 1] = false;
          } else {
            withdrawMarks_[trapped - 1] = true;
          }
        } else {
          marks_[trapped - 1] = true;
        }
        marksSet_.store(true, std::memory_order_release);
        continue;
      }
    }
    if (queue_.size() >= kQueueLength) {
      terminal_.bell();
      continue;
    }
    queue_.push_back(key);
  }
}

void Console::pollTerminal() {
  arrived_.clear();
  terminal_.waitForInput(0, arrived_);
  takeIn(arrived_);
}

void Console::wait(double timeoutSeconds) {
  if (terminal_.stopRequested()) throw StopRequested{};
  terminal_.present(screen_, editing_);
  screen_.clearDirty();
  if (beforeBlocking_) {
    beforeBlocking_();
    // What the hook printed (a notice) is shown before the wait, not after it.
    if (screen_.dirtyRows() != 0) {
      terminal_.present(screen_, editing_);
      screen_.clearDirty();
    }
  }
  if (waitLimit_ >= 0 && (timeoutSeconds < 0 || timeoutSeconds > waitLimit_)) {
    timeoutSeconds = waitLimit_;
  }
  arrived_.clear();
  terminal_.waitForInput(timeoutSeconds, arrived_);
  takeIn(arrived_);
  if (terminal_.stopRequested()) throw StopRequested{};
}

void Console::waitForKey() {
  if (marksSet_.load(std::memory_order_acquire)) return;
  wait(-1);
}

void Console::waitUntil(float deadline) {
  if (marksSet_.load(std::memory_order_acquire)) return;
  const float now = clock_.clockSeconds();
  // A deadline more than half a day ahead was set before the clock passed midnight.
  if (now > deadline || deadline - now > 43200.0f) return;
  // The clock must read more than the deadline; one hundredth past it is the first such tick.
  wait(static_cast<double>(deadline) - now + 0.01);
}

std::string Console::readKey() {
  if (!labelTyping_.empty()) {
    const std::string first = labelTyping_.substr(0, 1);
    labelTyping_.erase(0, 1);
    return first;
  }
  pollTerminal();
  if (queue_.empty()) return "";
  const Key key = queue_.front();
  queue_.pop_front();
  if (!key.extended()) return std::string(1, static_cast<char>(key.code));
  if (const int fn = labelKey(key); fn != 0 && !screen_.keyLabel(fn).empty()) {
    const std::string& label = screen_.keyLabel(fn);
    labelTyping_ = label.substr(1);
    return label.substr(0, 1);
  }
  return std::string{'\0', static_cast<char>(key.scan)};
}

// Line input.

std::string Console::editLine() {
  // A prompt that filled its row exactly leaves the cursor past the end; the line then
  // starts on the next row, which is where its first character would go anyway.
  if (screen_.cursorColumn() > Screen::kColumns) screen_.printText("", true);
  int startRow = screen_.cursorRow();
  const int startColumn = screen_.cursorColumn();
  LineEditor editor;
  std::size_t drawn = 0;
  editing_ = true;

  // Prints the line from its start, blanking what a longer earlier version left, and keeps
  // track of the start when printing scrolled the text window.
  auto draw = [&](bool padded) {
    screen_.moveCursor(startRow, startColumn);
    const std::uint64_t scrolls = screen_.scrollCount();
    std::string text = editor.line();
    if (padded && drawn > text.size()) text.append(drawn - text.size(), ' ');
    screen_.printText(text, false);
    startRow -= static_cast<int>(screen_.scrollCount() - scrolls);
    drawn = editor.line().size();
  };
  auto placeCursor = [&] {
    const std::size_t index = static_cast<std::size_t>(startColumn - 1) + editor.position();
    const int row = startRow + static_cast<int>(index / Screen::kColumns);
    const int column = static_cast<int>(index % Screen::kColumns) + 1;
    if (row > Screen::kTextRows) {
      screen_.moveCursor(Screen::kTextRows, Screen::kColumns);
    } else {
      screen_.moveCursor(std::max(row, 1), column);
    }
  };

  placeCursor();
  for (;;) {
    Key key;
    if (!labelTyping_.empty()) {
      key = charKey(static_cast<std::uint8_t>(labelTyping_.front()));
      labelTyping_.erase(0, 1);
    } else if (!queue_.empty()) {
      key = queue_.front();
      queue_.pop_front();
    } else {
      wait(-1);
      continue;
    }
    if (const int fn = labelKey(key); fn != 0) {
      labelTyping_ = screen_.keyLabel(fn);
      continue;
    }
    if (isUnlabelledExtra(key)) continue;

    const EditOutcome outcome = editor.apply(key);
    if (outcome.bell) terminal_.bell();
    if (outcome.toggleLegend) {
      if (screen_.legendShown()) {
        screen_.hideKeyLegend();
      } else {
        screen_.showKeyLegend();
      }
    }
    if (outcome.changed || outcome.done) draw(true);
    if (outcome.done) break;
    placeCursor();
  }
  editing_ = false;
  // The cursor goes to the next row after the end of the line, the way printing ends a line.
  draw(false);
  screen_.printText("", true);
  return editor.line();
}

template <typename Item>
Item Console::inputItem(std::string_view prompt, std::optional<Item> (*read)(std::string_view)) {
  for (;;) {
    screen_.printText(prompt, false);
    screen_.printText("? ", false);
    const std::string line = editLine();
    if (std::optional<Item> item = read(line)) return *item;
    screen_.printText("", true);
    screen_.printText("Redo from start", true);
  }
}

std::string Console::inputText(std::string_view prompt) {
  return inputItem<std::string>(prompt, readTextItem);
}

float Console::inputNumber(std::string_view prompt) {
  return inputItem<float>(prompt, readNumberItem);
}

// Function-key events.

void Console::bindKey(int key, Handler handler) {
  KeyEventSlot& slot = slots_[key - 1];
  slot.handler = std::move(handler);
  if (slot.armed && slot.pending) marksSet_.store(true, std::memory_order_release);
}

void Console::bindWithdrawal(int key, Handler handler) {
  KeyEventSlot& slot = slots_[key - 1];
  slot.withdrawHandler = std::move(handler);
  if (slot.armed && slot.withdrawPending) marksSet_.store(true, std::memory_order_release);
}

void Console::trapWithdrawKey(bool on) {
  withdrawKeyTrapped_ = on;
  withdrawKeyAt_.reset();
}

void Console::armKey(int key) {
  for (int k = key == 0 ? 1 : key; k <= (key == 0 ? trap::Count : key); ++k) {
    KeyEventSlot& slot = slots_[k - 1];
    slot.armed = true;
    slot.held = false;
    // A press remembered while the key was held is due now; the next check point only
    // looks when the flag is set.
    if ((slot.pending && slot.handler) || (slot.withdrawPending && slot.withdrawHandler)) {
      marksSet_.store(true, std::memory_order_release);
    }
  }
}

void Console::disarmKey(int key) {
  for (int k = key == 0 ? 1 : key; k <= (key == 0 ? trap::Count : key); ++k) {
    slots_[k - 1].armed = false;
    slots_[k - 1].held = false;
    slots_[k - 1].pending = false;
    slots_[k - 1].withdrawPending = false;
  }
}

void Console::holdKey(int key) {
  for (int k = key == 0 ? 1 : key; k <= (key == 0 ? trap::Count : key); ++k) {
    slots_[k - 1].held = true;
  }
}

void Console::runCheckPoint() {
  if (handlerRunning_) return;
  for (;;) {
    marksSet_.store(false, std::memory_order_relaxed);
    for (int k = 0; k < trap::Count; ++k) {
      KeyEventSlot& slot = slots_[k];
      const bool live = slot.armed || slot.held;
      if (withdrawMarks_[k]) {
        withdrawMarks_[k] = false;
        // The press being withdrawn may still be waiting for its handler: then it never runs.
        if (live && slot.withdrawHandler) {
          if (slot.pending) {
            slot.pending = false;
          } else {
            slot.withdrawPending = true;
          }
        }
      }
      if (!marks_[k]) continue;
      marks_[k] = false;
      // A key disarmed since the press drops it, a press already waiting absorbs it, and a
      // trapped key without a handler (F11, F12, the keypad arrows) only swallows it.
      if (live && slot.handler) slot.pending = true;
    }
    auto due = std::find_if(slots_.begin(), slots_.end(), [](const KeyEventSlot& slot) {
      return slot.armed && !slot.held &&
             ((slot.pending && slot.handler) || (slot.withdrawPending && slot.withdrawHandler));
    });
    if (due == slots_.end()) return;
    // A withdrawal taken in beside a press came before it, so it runs first.
    const bool withdrawal = due->withdrawPending && due->withdrawHandler;
    if (withdrawal) {
      due->withdrawPending = false;
    } else {
      due->pending = false;
    }
    due->held = true;
    {
      RunningFlag running(handlerRunning_);
      // A copy, so that a handler may bind its own key anew while it runs.
      Handler handler = withdrawal ? due->withdrawHandler : due->handler;
      handler();
    }
    if (due->armed) due->held = false;
  }
}

void Console::fatalError(std::string_view message, std::string_view location) {
  screen_.printText("", true);
  std::string text(message);
  text += " in ";
  text += location;
  screen_.printText(text, true);
  screen_.printText("", true);
  screen_.printText("Press any key to return to system", false);
  queue_.clear();
  labelTyping_.clear();
  do {
    wait(-1);
  } while (queue_.empty() && !marksSet_.load(std::memory_order_acquire));
  screen_.printText("", true);
  throw ProgramExit{255};
}

}  // namespace korvelin::console
