// Turns the Windows console's key events into the console's PC keys. Pure: the event's fields
// come in as plain numbers, so that this part is tested like any other.
#pragma once

#include <cstdint>
#include <optional>

#include "console/keys.hpp"

namespace korvelin::console {

/// The fields of one KEY_EVENT_RECORD that tell which key it was.
struct ConsoleKeyEvent {
  bool keyDown = true;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKey = 0;  ///< VK_F1, VK_LEFT, 'A' ...
  std::uint16_t scanCode = 0;
  char16_t unicodeChar = 0;  ///< The UTF-16 unit the key types; 0 for none.
  std::uint32_t controlKeyState = 0;
};

/// What a key event gives the program: a key (repeated as often as the event says), a typed
/// character the program cannot take (the bell sounds), or nothing (a key release, a shift
/// key on its own).
struct TranslatedKey {
  std::optional<Key> key;
  bool refused = false;
  int repeat = 1;
};

/// Translates key events one by one; it remembers only the first half of a character that
/// UTF-16 writes as two units.
class KeyEventTranslator {
 public:
  /// The PC key of a console key event.
  TranslatedKey translate(const ConsoleKeyEvent& event);

 private:
  bool pendingSurrogate_ = false;
};

}  // namespace korvelin::console
