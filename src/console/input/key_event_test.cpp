/*
 * Checks the PC keys that KeyEventTranslator makes of console events written out by hand, so no
 * console is needed. The parameterised table holds events that each give one key, every row with a
 * new translator. The tests after it cover events that give nothing, characters that are refused,
 * and repeat counts. They send several events through one translator, whose memory of a
 * surrogate's first half must reach the next event and go no further.
 */
#include "console/input/key_event.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvelin::console {
namespace {

// Win32 values, written out as the console reports them.
constexpr std::uint32_t kRightAlt = 0x0001;
constexpr std::uint32_t kLeftAlt = 0x0002;
constexpr std::uint32_t kLeftCtrl = 0x0008;
constexpr std::uint32_t kShift = 0x0010;
// The translator does not look at this bit: with Num Lock on, the keypad digit is told by its
// virtual key and its character.
constexpr std::uint32_t kNumLock = 0x0020;
// Set for the grey navigation keys; an arrow without it is the keypad's own and gets the keypad
// mark.
constexpr std::uint32_t kEnhanced = 0x0100;

// A single press. The character comes before the state, so a key that types nothing but has a
// shift state must pass 0 for c. The scan code is there to make the event complete; translate does
// not read it.
ConsoleKeyEvent down(std::uint16_t vk, std::uint16_t scanCode, char16_t c = 0,
                     std::uint32_t state = 0) {
  return ConsoleKeyEvent{true, 1, vk, scanCode, c, state};
}

// Includes the keypad mark, so that keypad Up and grey Up, which share a scan code, differ, and a
// failure shows readable numbers.
std::string text(const Key& key) {
  return std::to_string(key.code) + "/" + std::to_string(key.scan) + (key.keypad ? " keypad" : "");
}

// A row for an event that must give a key and not be refused; events that give none belong in the
// tests below the table.
struct Case {
  const char* what;
  ConsoleKeyEvent event;
  Key expected;
};

// GoogleTest finds this by its name and argument type and uses it to label a parameter; otherwise
// it would print the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class KeyEventKeys : public ::testing::TestWithParam<Case> {};

TEST_P(KeyEventKeys, GiveThePcKey) {
  KeyEventTranslator translator;
  const TranslatedKey result = translator.translate(GetParam().event);
  // Must be an ASSERT, because the key is dereferenced below.
  ASSERT_TRUE(result.key.has_value());
  EXPECT_FALSE(result.refused);
  EXPECT_EQ(text(*result.key), text(GetParam().expected));
}

// Function keys add their distance from F1 to the base of the strongest shift state, Alt before
// Ctrl before Shift: F10 is 0x79 - 0x70 = 9, so Alt+F10 is AltF1 + 9. Ctrl+Up finds 0 in the Ctrl
// column and falls back to plain Up. AltGr arrives as right Alt with left Ctrl, and the Ctrl keeps
// its character from being dropped as an Alt letter. The last row is a key release, accepted only
// because Alt's release brings a character.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyEventKeys,
    ::testing::Values(
        Case{"F1", down(0x70, 59), functionKey(1)}, Case{"F9", down(0x78, 67), functionKey(9)},
        Case{"F10", down(0x79, 68), functionKey(10)},
        Case{"Shift+F1", down(0x70, 59, 0, kShift), extendedKey(scan::ShiftF1)},
        Case{"Ctrl+F3", down(0x72, 61, 0, kLeftCtrl), extendedKey(scan::CtrlF1 + 2)},
        Case{"Alt+F10", down(0x79, 68, 0, kLeftAlt), extendedKey(scan::AltF1 + 9)},
        Case{"Alt+Ctrl+Shift+F2 is Alt+F2", down(0x71, 60, 0, kLeftAlt | kLeftCtrl | kShift),
             extendedKey(scan::AltF1 + 1)},
        Case{"Ctrl+Shift+F5 is Ctrl+F5", down(0x74, 63, 0, kLeftCtrl | kShift),
             extendedKey(scan::CtrlF1 + 4)},
        Case{"F11", down(0x7A, 87), extendedKey(scan::F11)},
        Case{"Shift+F12", down(0x7B, 88, 0, kShift), extendedKey(scan::ShiftF12)},
        Case{"Alt+F11", down(0x7A, 87, 0, kRightAlt), extendedKey(scan::AltF11)},
        Case{"grey Up", down(0x26, 72, 0, kEnhanced), extendedKey(scan::Up)},
        Case{"keypad Up", down(0x26, 72), extendedKey(scan::Up, true)},
        Case{"keypad Left", down(0x25, 75), extendedKey(scan::Left, true)},
        Case{"grey Right", down(0x27, 77, 0, kEnhanced), extendedKey(scan::Right)},
        Case{"keypad Down", down(0x28, 80), extendedKey(scan::Down, true)},
        Case{"Ctrl+grey Left", down(0x25, 75, 0, kEnhanced | kLeftCtrl),
             extendedKey(scan::CtrlLeft)},
        Case{"Ctrl+keypad Right", down(0x27, 77, 0, kLeftCtrl), extendedKey(scan::CtrlRight)},
        Case{"Ctrl+End", down(0x23, 79, 0, kEnhanced | kLeftCtrl), extendedKey(scan::CtrlEnd)},
        Case{"Ctrl+Up has no code of its own", down(0x26, 72, 0, kEnhanced | kLeftCtrl),
             extendedKey(scan::Up)},
        Case{"Home", down(0x24, 71, 0, kEnhanced), extendedKey(scan::Home)},
        Case{"keypad End", down(0x23, 79), extendedKey(scan::End)},
        Case{"Page Up", down(0x21, 73, 0, kEnhanced), extendedKey(scan::PageUp)},
        Case{"Ctrl+Page Down", down(0x22, 81, 0, kEnhanced | kLeftCtrl),
             extendedKey(scan::CtrlPageDown)},
        Case{"Insert", down(0x2D, 82, 0, kEnhanced), extendedKey(scan::Insert)},
        Case{"Delete", down(0x2E, 83, 0, kEnhanced), extendedKey(scan::Delete)},
        Case{"letter", down('A', 30, u'a'), charKey('a')},
        Case{"Shift+letter", down('A', 30, u'A', kShift), charKey('A')},
        Case{"digit", down('2', 3, u'2'), charKey('2')},
        Case{"keypad digit with Num Lock", down(0x62, 80, u'2', kNumLock), charKey('2')},
        Case{"Enter", down(0x0D, 28, u'\r'), charKey(13)},
        Case{"keypad Enter", down(0x0D, 28, u'\r', kEnhanced), charKey(13)},
        Case{"Escape", down(0x1B, 1, 0x1B), charKey(27)},
        Case{"Escape without its character", down(0x1B, 1), charKey(27)},
        Case{"Enter without its character", down(0x0D, 28), charKey(13)},
        Case{"Backspace", down(0x08, 14, 0x08), charKey(8)},
        Case{"Ctrl+Backspace", down(0x08, 14, 0x7F, kLeftCtrl), charKey(8)},
        Case{"Tab", down(0x09, 15, u'\t'), charKey(9)},
        Case{"Shift+Tab", down(0x09, 15, u'\t', kShift), extendedKey(15)},
        Case{"Ctrl+C", down('C', 46, 3, kLeftCtrl), charKey(3)},
        Case{"Ctrl+Break", down(0x03, 70, 0, kLeftCtrl | kEnhanced), charKey(3)},
        Case{"Ctrl+T", down('T', 20, 20, kLeftCtrl), charKey(20)},
        Case{"Ctrl+2", down('2', 3, 0, kLeftCtrl), extendedKey(3)},
        Case{"AltGr+Q types @", down('Q', 16, u'@', kRightAlt | kLeftCtrl), charKey('@')},
        Case{"e acute", down(0xDE, 40, u'\u00E9'), charKey(130)},
        Case{"pound sign", down('3', 4, u'\u00A3', kShift), charKey(156)},
        Case{"Alt and keypad digits, on the release of Alt",
             ConsoleKeyEvent{false, 1, 0x12, 56, u'\u00FC', 0}, charKey(129)}));

TEST(KeyEvent, ReleasesShiftKeysAndAltLettersGiveNothing) {
  KeyEventTranslator translator;
  // Each event leaves translate by an early return or with an empty key. Alt+keypad 1 is dropped
  // because it lacks the enhanced flag: its digit is part of a character number. The last event
  // differs from the table's Alt release only in its character, which is 0 here.
  const std::vector<ConsoleKeyEvent> events = {
      ConsoleKeyEvent{false, 1, 0x70, 59, 0, 0},    // F1 released
      ConsoleKeyEvent{false, 1, 'A', 30, u'a', 0},  // a released
      down(0x10, 42, 0, kShift),                    // Shift on its own
      down(0x11, 29, 0, kLeftCtrl),                 // Ctrl on its own
      down(0x12, 56, 0, kLeftAlt),                  // Alt on its own
      down(0x14, 58),                               // Caps Lock
      down(0x5B, 91, 0, kEnhanced),                 // Windows key
      down(0x0C, 76),                               // keypad 5 without Num Lock
      down('X', 45, u'x', kLeftAlt),                // Alt+X
      down(0x23, 79, 0, kLeftAlt),                  // Alt+keypad 1, spelling a character
      ConsoleKeyEvent{false, 1, 0x12, 56, 0, 0},    // Alt released with nothing typed
  };
  for (const ConsoleKeyEvent& event : events) {
    const TranslatedKey result = translator.translate(event);
    // The virtual key, printed in decimal, names the event that failed: 112 is F1, 65 is A.
    EXPECT_FALSE(result.key.has_value()) << event.virtualKey;
    EXPECT_FALSE(result.refused) << event.virtualKey;
  }
}

TEST(KeyEvent, CharactersOutsideTheCodePageAreRefusedOnce) {
  KeyEventTranslator translator;
  // Right Alt with Ctrl passes the check that drops Alt letters, so the euro sign reaches the code
  // page lookup and is refused there instead of vanishing silently.
  const TranslatedKey euro = translator.translate(down('E', 18, u'\u20AC', kRightAlt | kLeftCtrl));
  EXPECT_FALSE(euro.key.has_value());
  EXPECT_TRUE(euro.refused);

  // An emoji comes as two UTF-16 units: the first says nothing, the second is refused.
  const TranslatedKey high = translator.translate(down(0, 0, 0xD83D));
  EXPECT_FALSE(high.key.has_value());
  EXPECT_FALSE(high.refused);
  // The low half clears the memory and is refused for the whole pair.
  const TranslatedKey low = translator.translate(down(0, 0, 0xDE00));
  EXPECT_FALSE(low.key.has_value());
  EXPECT_TRUE(low.refused);

  // The next character after the pair is read as usual.
  const TranslatedKey next = translator.translate(down('B', 48, u'b'));
  ASSERT_TRUE(next.key.has_value());
  EXPECT_EQ(*next.key, charKey('b'));
}

TEST(KeyEvent, AutoRepeatCountsEveryPress) {
  KeyEventTranslator translator;
  // 0x72 is two past F1, so this is F3. The repeats come back as a count beside one key, and the
  // caller has to apply it.
  ConsoleKeyEvent held = down(0x72, 61);
  held.repeatCount = 3;
  const TranslatedKey result = translator.translate(held);
  ASSERT_TRUE(result.key.has_value());
  EXPECT_EQ(*result.key, functionKey(3));
  EXPECT_EQ(result.repeat, 3);
  // A count of zero is raised to one, so a key press is not lost.
  held.repeatCount = 0;
  EXPECT_EQ(translator.translate(held).repeat, 1);
}

}  // namespace
}  // namespace korvelin::console
