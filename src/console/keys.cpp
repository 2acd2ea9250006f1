/*
 * Maps a keystroke to its trap number by testing one scan code range after another, the first
 * match deciding.
 */
#include "console/keys.hpp"

namespace korvelin::console {

int trappableKey(const Key& key) {
  if (!key.extended()) return 0;
  const int s = key.scan;
  if (s >= scan::F1 && s <= scan::F10) return s - scan::F1 + 1;
  if (s >= scan::ShiftF1 && s < scan::ShiftF1 + 10) return s - scan::ShiftF1 + 1;
  // Ctrl+F3 has scan code 96, and 96 - 94 + 1 gives 3.
  if (s >= scan::CtrlF1 && s < scan::CtrlF1 + 10) return s - scan::CtrlF1 + 1;
  if (s >= scan::AltF1 && s < scan::AltF1 + 10) return s - scan::AltF1 + 1;
  if (s == scan::F11 || s == scan::ShiftF11 || s == scan::CtrlF11 || s == scan::AltF11) {
    return trap::F11;
  }
  if (s == scan::F12 || s == scan::ShiftF12 || s == scan::CtrlF12 || s == scan::AltF12) {
    return trap::F12;
  }
  // Grey arrows share these scan codes, so without this test they would be trapped too.
  if (key.keypad) {
    switch (s) {
      case scan::Up: return trap::KeypadUp;
      case scan::Left: return trap::KeypadLeft;
      case scan::Right: return trap::KeypadRight;
      case scan::Down: return trap::KeypadDown;
      default: break;
    }
  }
  return 0;
}

}  // namespace korvelin::console
