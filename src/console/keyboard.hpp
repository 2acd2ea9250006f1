// The keyboard: where each keystroke that arrives goes (a trapped key's event, a prefix key's
// trap, or the keyboard queue), and the queue that the key reads and line input empty, with
// the label of a function key being typed into it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/key_dispatch.hpp"
#include "console/keys.hpp"
#include "console/terminal.hpp"

namespace korvelin::console {

class Screen;

/// The plain function key F1..F10 of a keystroke, or 0. Only the unshifted keys type their
/// labels; their Shift, Ctrl and Alt forms read as extended keys.
int labelKey(const Key& key);

class Keyboard {
 public:
  /// Keys that wait in the queue at most; a further key is dropped with the bell.
  static constexpr std::size_t kQueueLength = 4096;
  /// How long after a prefix key the trapped key it applies to may come.
  static constexpr float kPrefixSeconds = 3;

  Keyboard(KeyDispatch& dispatch, Terminal& terminal, system::Clock& clock);

  /// Takes in keystrokes in the order typed.
  void takeIn(const std::vector<Key>& keys);

  // Prefix keys. While a prefix key is trapped it never reaches the queue; followed within
  // kPrefixSeconds by a trapped key with a handler for the prefix's action (in any of its
  // Shift, Ctrl and Alt forms), that key's keystroke is taken in as that action instead of a
  // press. Any other keystroke, or none for that long, ends the wait for the key, and the
  // keystroke acts as usual; a second prefix key takes the place of the first, except that
  // the pit key after Delete makes the two one prefix, which takes back the latest pit mark.
  // Delete withdraws the latest press, Insert splits the latest lap, Home marks the car
  // entering or leaving the pit lane.

  /// Switches the trapping of Delete on or off; off, Delete is an ordinary keystroke.
  void trapWithdrawKey(bool on) { trapPrefix(prefixes_[0], on); }
  /// Switches the trapping of Insert on or off; off, Insert is an ordinary keystroke.
  void trapSplitKey(bool on) { trapPrefix(prefixes_[1], on); }
  /// Switches the trapping of Home on or off; off, Home is an ordinary keystroke.
  void trapPitKey(bool on) { trapPrefix(prefixes_[2], on); }

  /// The action of the prefix key that waits for its key at clock value now; Press when none
  /// waits or its time has run out.
  KeyDispatch::Action waitingPrefix(float now) const;
  /// The clock value at which the waiting prefix key came.
  float prefixTime() const { return prefixAt_; }

  /// The next key for a key read: the next character of a label being typed, else the next
  /// key of the queue, a plain function key with a label of screen starting to type it; ""
  /// when none, one character for an ordinary key, "\0" and the scan code for an extended one.
  std::string readKey(const Screen& screen);
  /// The next key for line input: the next character of a label being typed, else the next
  /// key of the queue as it is.
  std::optional<Key> nextKey();
  /// Types text as ordinary keys before any key of the queue.
  void typeLabel(std::string text) { labelTyping_ = std::move(text); }
  bool typingLabel() const { return !labelTyping_.empty(); }
  bool queueEmpty() const { return queue_.empty(); }
  /// Forgets every key waiting and any label being typed.
  void clear();

 private:
  struct Prefix {
    std::uint8_t scan;
    KeyDispatch::Action action;
    /// What the prefix gives when it follows a waiting Delete; Press when it takes its place.
    KeyDispatch::Action afterWithdraw = KeyDispatch::Press;
    bool trapped = false;
  };

  void trapPrefix(Prefix& prefix, bool on);
  /// Whether a prefix key that came at prefixAt_ still applies at clock value now.
  bool withinPrefixTime(float now) const;

  KeyDispatch& dispatch_;
  Terminal& terminal_;
  system::Clock& clock_;
  std::deque<Key> queue_;
  std::string labelTyping_;
  std::array<Prefix, 3> prefixes_{{{scan::Delete, KeyDispatch::Withdraw},
                                   {scan::Insert, KeyDispatch::Split},
                                   {scan::Home, KeyDispatch::Pit, KeyDispatch::WithdrawPit}}};
  // The action of the prefix still waiting for its key (Press: none waits), and the clock
  // value when its last key came.
  KeyDispatch::Action waiting_ = KeyDispatch::Press;
  float prefixAt_ = 0;
};

}  // namespace korvelin::console
