/*
 * Sorts arriving keystrokes into prefix keys, trapped keys and queued keys, tried in that order,
 * and hands the queued ones out again. A prefix lives in waiting_ and prefixAt_ between
 * keystrokes, so it can be completed by a later takeIn call. Both reads empty labelTyping_ before
 * they touch queue_, which keeps a label's characters together.
 */
#include "console/keyboard.hpp"

#include "console/screen.hpp"
#include "system/time_of_day.hpp"

namespace korvelin::console {

int labelKey(const Key& key) {
  if (key.extended() && key.scan >= scan::F1 && key.scan <= scan::F10) {
    return key.scan - scan::F1 + 1;
  }
  return 0;
}

Keyboard::Keyboard(KeyDispatch& dispatch, Terminal& terminal, system::Clock& clock)
    : dispatch_(dispatch), terminal_(terminal), clock_(clock) {}

bool Keyboard::withinPrefixTime(float now) const {
  // A prefix at 86399 and a key at 1 give -86398, and adding the 86400 seconds of a day makes that
  // 2, still in time.
  float since = now - prefixAt_;
  if (since < 0) since += system::kSecondsPerDay;  // the clock passed midnight since the prefix key
  return since <= kPrefixSeconds;
}

KeyDispatch::Action Keyboard::waitingPrefix(float now) const {
  if (waiting_ == KeyDispatch::Press || !withinPrefixTime(now)) return KeyDispatch::Press;
  return waiting_;
}

// Switching any prefix key on or off also drops whichever prefix is waiting, even another key's.
void Keyboard::trapPrefix(Prefix& prefix, bool on) {
  prefix.trapped = on;
  waiting_ = KeyDispatch::Press;
}

void Keyboard::takeIn(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    const Prefix* prefix = nullptr;
    for (const Prefix& p : prefixes_) {
      if (p.trapped && key.extended() && key.scan == p.scan) prefix = &p;
    }
    if (prefix != nullptr) {
      const float now = clock_.clockSeconds();
      // Delete, then Home in time, gives WithdrawPit; a further Home finds that instead of
      // Withdraw and gives plain Pit. Each prefix key restarts the time allowed.
      const bool joins = prefix->afterWithdraw != KeyDispatch::Press &&
                         waitingPrefix(now) == KeyDispatch::Withdraw;
      waiting_ = joins ? prefix->afterWithdraw : prefix->action;
      prefixAt_ = now;
      continue;
    }
    KeyDispatch::Action applies = KeyDispatch::Press;
    if (waiting_ != KeyDispatch::Press) {
      applies = waitingPrefix(clock_.clockSeconds());
      // Cleared before the key is routed, so one prefix applies to one keystroke at most.
      waiting_ = KeyDispatch::Press;
    }
    if (const int trapped = trappableKey(key); trapped != 0 && dispatch_.traps(trapped)) {
      // Without a handler for the prefixed action the keystroke still counts as a press.
      const bool asPrefixed = applies != KeyDispatch::Press && dispatch_.hasHandler(trapped, applies);
      dispatch_.takeIn(trapped, asPrefixed ? applies : KeyDispatch::Press);
      continue;
    }
    if (queue_.size() >= kQueueLength) {
      terminal_.bell();
      continue;
    }
    queue_.push_back(key);
  }
}

std::string Keyboard::readKey(const Screen& screen) {
  if (!labelTyping_.empty()) {
    const std::string first = labelTyping_.substr(0, 1);
    labelTyping_.erase(0, 1);
    return first;
  }
  if (queue_.empty()) return "";
  const Key key = queue_.front();
  queue_.pop_front();
  if (!key.extended()) return std::string(1, static_cast<char>(key.code));
  if (const int fn = labelKey(key); fn != 0 && !screen.keyLabel(fn).empty()) {
    const std::string& label = screen.keyLabel(fn);
    labelTyping_ = label.substr(1);
    return label.substr(0, 1);
  }
  // The braces build two characters; a "\0" literal would give an empty string.
  return std::string{'\0', static_cast<char>(key.scan)};
}

std::optional<Key> Keyboard::nextKey() {
  if (!labelTyping_.empty()) {
    const Key key = charKey(static_cast<std::uint8_t>(labelTyping_.front()));
    labelTyping_.erase(0, 1);
    return key;
  }
  if (queue_.empty()) return std::nullopt;
  const Key key = queue_.front();
  queue_.pop_front();
  return key;
}

void Keyboard::clear() {
  queue_.clear();
  labelTyping_.clear();
}

}  // namespace korvelin::console
