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
  float since = now - prefixAt_;
  if (since < 0) since += system::kSecondsPerDay;  // the clock passed midnight since the prefix key
  return since <= kPrefixSeconds;
}

KeyDispatch::Action Keyboard::waitingPrefix(float now) const {
  if (waitingPrefix_ == nullptr || !withinPrefixTime(now)) return KeyDispatch::Press;
  return waitingPrefix_->action;
}

void Keyboard::trapPrefix(Prefix& prefix, bool on) {
  prefix.trapped = on;
  waitingPrefix_ = nullptr;
}

void Keyboard::takeIn(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    const Prefix* prefix = nullptr;
    for (const Prefix& p : prefixes_) {
      if (p.trapped && key.extended() && key.scan == p.scan) prefix = &p;
    }
    if (prefix != nullptr) {
      waitingPrefix_ = prefix;
      prefixAt_ = clock_.clockSeconds();
      continue;
    }
    const Prefix* applies = nullptr;
    if (waitingPrefix_ != nullptr) {
      if (withinPrefixTime(clock_.clockSeconds())) applies = waitingPrefix_;
      waitingPrefix_ = nullptr;
    }
    if (const int trapped = trappableKey(key); trapped != 0 && dispatch_.traps(trapped)) {
      const bool asPrefixed = applies != nullptr && dispatch_.hasHandler(trapped, applies->action);
      dispatch_.takeIn(trapped, asPrefixed ? applies->action : KeyDispatch::Press);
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
