// Keystrokes as a PC keyboard reports them, and the keys the console can trap.
#pragma once

#include <cstdint>

namespace korvelin::console {

/// One keystroke: a character code, or 0 and a PC scan code for a key without a character.
struct Key {
  std::uint8_t code = 0;  ///< Character code; 0 for an extended key.
  std::uint8_t scan = 0;  ///< Scan code of an extended key; 0 for an ordinary key.
  bool keypad = false;    ///< An arrow of the numeric keypad rather than a grey arrow key.

  bool extended() const { return code == 0; }
  bool operator==(const Key&) const = default;
};

/// An ordinary key with character code c.
constexpr Key charKey(std::uint8_t c) { return Key{c, 0, false}; }
/// A key without a character, reported as 0 and its scan code.
constexpr Key extendedKey(std::uint8_t scan, bool keypad = false) { return Key{0, scan, keypad}; }

/// PC scan codes of the extended keys the console knows.
namespace scan {
constexpr std::uint8_t F1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t F10 = 68;
constexpr std::uint8_t ShiftF1 = 84;  // ..93
constexpr std::uint8_t CtrlF1 = 94;   // ..103
constexpr std::uint8_t AltF1 = 104;   // ..113
constexpr std::uint8_t F11 = 133;
constexpr std::uint8_t F12 = 134;
constexpr std::uint8_t ShiftF11 = 135;
constexpr std::uint8_t ShiftF12 = 136;
constexpr std::uint8_t CtrlF11 = 137;
constexpr std::uint8_t CtrlF12 = 138;
constexpr std::uint8_t AltF11 = 139;
constexpr std::uint8_t AltF12 = 140;
constexpr std::uint8_t Home = 71;
constexpr std::uint8_t Up = 72;
constexpr std::uint8_t PageUp = 73;
constexpr std::uint8_t Left = 75;
constexpr std::uint8_t Right = 77;
constexpr std::uint8_t End = 79;
constexpr std::uint8_t Down = 80;
constexpr std::uint8_t PageDown = 81;
constexpr std::uint8_t Insert = 82;
constexpr std::uint8_t Delete = 83;
constexpr std::uint8_t CtrlLeft = 115;
constexpr std::uint8_t CtrlRight = 116;
constexpr std::uint8_t CtrlEnd = 117;
constexpr std::uint8_t CtrlPageDown = 118;
constexpr std::uint8_t CtrlHome = 119;
constexpr std::uint8_t CtrlPageUp = 132;
}  // namespace scan

/// Function key Fn (1 to 12) with no shift key held.
constexpr Key functionKey(int n) {
  return extendedKey(static_cast<std::uint8_t>(n <= 10 ? scan::F1 + n - 1 : scan::F11 + n - 11));
}

/// Numbers of the trappable keys: 1..10 are F1..F10, then F11, F12 and the four keypad arrows.
namespace trap {
constexpr int F11 = 11;
constexpr int F12 = 12;
constexpr int KeypadUp = 13;
constexpr int KeypadLeft = 14;
constexpr int KeypadRight = 15;
constexpr int KeypadDown = 16;
constexpr int Count = 16;
}  // namespace trap

/// The trappable key a keystroke belongs to, by its make code alone (Shift, Ctrl and Alt
/// forms of F1 count as F1); 0 for a key that cannot be trapped.
int trappableKey(const Key& key);

}  // namespace korvelin::console
