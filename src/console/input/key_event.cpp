#include "console/input/key_event.hpp"

#include "charset/cp437.hpp"

namespace korvelin::console {
namespace {

// The Win32 values this file needs, so that it stays free of <windows.h>.
constexpr std::uint32_t kRightAlt = 0x0001;
constexpr std::uint32_t kLeftAlt = 0x0002;
constexpr std::uint32_t kRightCtrl = 0x0004;
constexpr std::uint32_t kLeftCtrl = 0x0008;
constexpr std::uint32_t kShift = 0x0010;
constexpr std::uint32_t kEnhanced = 0x0100;

constexpr std::uint16_t kVkCancel = 0x03;
constexpr std::uint16_t kVkMenu = 0x12;
constexpr std::uint16_t kVkF1 = 0x70;
constexpr std::uint16_t kVkF10 = 0x79;
constexpr std::uint16_t kVkF11 = 0x7A;
constexpr std::uint16_t kVkF12 = 0x7B;
constexpr std::uint16_t kVk2 = 0x32;
constexpr std::uint16_t kVkTab = 0x09;
constexpr std::uint16_t kVkBack = 0x08;
constexpr std::uint16_t kVkReturn = 0x0D;
constexpr std::uint16_t kVkEscape = 0x1B;

// One navigation key: its PC codes plain and with Ctrl (0 where the PC keyboard has none),
// and whether the keypad's own key (no ENHANCED_KEY flag) counts as a keypad arrow.
struct NavigationKey {
  std::uint16_t virtualKey;
  std::uint8_t plain;
  std::uint8_t ctrl;
  bool keypadArrow;
};

constexpr NavigationKey kNavigationKeys[] = {
    {0x21, scan::PageUp, scan::CtrlPageUp, false},      // VK_PRIOR
    {0x22, scan::PageDown, scan::CtrlPageDown, false},  // VK_NEXT
    {0x23, scan::End, scan::CtrlEnd, false},            // VK_END
    {0x24, scan::Home, scan::CtrlHome, false},          // VK_HOME
    {0x25, scan::Left, scan::CtrlLeft, true},           // VK_LEFT
    {0x26, scan::Up, 0, true},                          // VK_UP
    {0x27, scan::Right, scan::CtrlRight, true},         // VK_RIGHT
    {0x28, scan::Down, 0, true},                        // VK_DOWN
    {0x2D, scan::Insert, 0, false},                     // VK_INSERT
    {0x2E, scan::Delete, 0, false},                     // VK_DELETE
};

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The PC keyboard's order when several shift keys are held: Alt, then Ctrl, then Shift.
std::uint8_t functionKeyScan(int index, std::uint32_t state) {
  const bool alt = (state & (kLeftAlt | kRightAlt)) != 0;
  const bool ctrl = (state & (kLeftCtrl | kRightCtrl)) != 0;
  const bool shift = (state & kShift) != 0;
  if (index < 10) {
    const int base = alt ? scan::AltF1 : ctrl ? scan::CtrlF1 : shift ? scan::ShiftF1 : scan::F1;
    return static_cast<std::uint8_t>(base + index);
  }
  const int base = alt ? scan::AltF11 : ctrl ? scan::CtrlF11 : shift ? scan::ShiftF11 : scan::F11;
  return static_cast<std::uint8_t>(base + index - 10);
}

}  // namespace

TranslatedKey KeyEventTranslator::translate(const ConsoleKeyEvent& event) {
  TranslatedKey result;
  result.repeat = event.repeatCount > 0 ? event.repeatCount : 1;
  const std::uint32_t state = event.controlKeyState;
  const char16_t c = event.unicodeChar;

  // A character typed as Alt and keypad digits arrives with the release of Alt.
  const bool altRelease = !event.keyDown && event.virtualKey == kVkMenu && c != 0;
  if (!event.keyDown && !altRelease) return {};

  const std::uint16_t vk = event.virtualKey;
  if (vk >= kVkF1 && vk <= kVkF10) {
    result.key = extendedKey(functionKeyScan(vk - kVkF1, state));
    return result;
  }
  if (vk == kVkF11 || vk == kVkF12) {
    result.key = extendedKey(functionKeyScan(vk - kVkF1, state));
    return result;
  }
  if (vk == kVkCancel) {
    // Ctrl+Break is a key of the program, read as Ctrl+C is.
    result.key = charKey(3);
    return result;
  }
  for (const NavigationKey& k : kNavigationKeys) {
    if (vk != k.virtualKey || c != 0) continue;
    const bool ctrl = (state & (kLeftCtrl | kRightCtrl)) != 0;
    // Alt and the keypad's own keys spell a character by its number, which comes with the
    // release of Alt; the keys on the way are no keys of their own.
    if ((state & (kLeftAlt | kRightAlt)) != 0 && (state & kEnhanced) == 0) return {};
    const bool keypad = k.keypadArrow && (state & kEnhanced) == 0;
    if (ctrl && k.ctrl != 0) {
      result.key = extendedKey(k.ctrl);
    } else {
      result.key = extendedKey(k.plain, keypad && !ctrl);
    }
    return result;
  }

  if (c == 0) {
    // Some consoles (wine's among them) send Escape, and may send Enter, Tab or Backspace,
    // without their character.
    if (vk == kVkEscape || vk == kVkReturn || vk == kVkTab || vk == kVkBack) {
      result.key = vk == kVkTab && (state & kShift) != 0 ? extendedKey(15)
                                                         : charKey(static_cast<std::uint8_t>(vk));
      return result;
    }
    const bool ctrl = (state & (kLeftCtrl | kRightCtrl)) != 0;
    // Ctrl+2 (Ctrl+@) types NUL, which the PC reports as the extended key 3.
    if (vk == kVk2 && ctrl) result.key = extendedKey(3);
    return result.key ? result : TranslatedKey{};
  }

  if (isSurrogate(c)) {
    // Code page 437 has no character beyond the first plane: the pair is refused once.
    if (isHighSurrogate(c)) {
      pendingSurrogate_ = true;
      return {};
    }
    const bool wasPending = pendingSurrogate_;
    pendingSurrogate_ = false;
    result.refused = true;
    if (!wasPending) result.repeat = 1;
    return result;
  }
  pendingSurrogate_ = false;

  // Alt with a character key is no key of the console, as on a terminal; AltGr (right Alt
  // with Ctrl) is how many keyboards type @, { or \ and keeps its character.
  const bool alt = (state & (kLeftAlt | kRightAlt)) != 0;
  const bool ctrl = (state & (kLeftCtrl | kRightCtrl)) != 0;
  if (alt && !ctrl && !altRelease) return {};

  if (vk == kVkTab && (state & kShift) != 0) {
    // Shift+Tab, the PC's back tab.
    result.key = extendedKey(15);
  } else if (c == 0x7F || c == 0x08) {
    result.key = charKey(8);
  } else if (c < 0x80) {
    result.key = charKey(static_cast<std::uint8_t>(c));
  } else if (const auto byte = charset::unicodeToCp437(c)) {
    result.key = charKey(*byte);
  } else {
    result.refused = true;
  }
  return result;
}

}  // namespace korvelin::console
