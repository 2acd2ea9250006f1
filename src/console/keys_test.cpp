#include "console/keys.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>

#include "console/terminal.hpp"

namespace korvelin::console {
namespace {

struct TrapCase {
  Key key;
  int trappable;
};

// Case values name themselves in test names and failure messages.
void PrintTo(const TrapCase& c, std::ostream* os) {
  *os << "code " << int(c.key.code) << " scan " << int(c.key.scan) << (c.key.keypad ? " keypad" : "")
      << " -> " << c.trappable;
}

class TrappableKeyTable : public ::testing::TestWithParam<TrapCase> {};

TEST_P(TrappableKeyTable, ByMakeCodeAlone) {
  const Key& key = GetParam().key;
  EXPECT_EQ(trappableKey(key), GetParam().trappable)
      << int{key.code} << '/' << int{key.scan} << (key.keypad ? " keypad" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TrappableKeyTable,
    ::testing::Values(
        TrapCase{functionKey(1), 1}, TrapCase{functionKey(8), 8}, TrapCase{functionKey(10), 10},
        TrapCase{extendedKey(scan::ShiftF1), 1}, TrapCase{extendedKey(scan::ShiftF1 + 9), 10},
        TrapCase{extendedKey(scan::CtrlF1 + 2), 3}, TrapCase{extendedKey(scan::CtrlF1 + 9), 10},
        TrapCase{extendedKey(scan::AltF1), 1}, TrapCase{extendedKey(scan::AltF1 + 9), 10},
        TrapCase{functionKey(11), trap::F11}, TrapCase{functionKey(12), trap::F12},
        TrapCase{extendedKey(scan::ShiftF11), trap::F11}, TrapCase{extendedKey(scan::CtrlF12), trap::F12},
        TrapCase{extendedKey(scan::AltF11), trap::F11}, TrapCase{extendedKey(scan::AltF12), trap::F12},
        // The keypad arrows are trappable, the grey arrows and the other keypad keys are not.
        TrapCase{extendedKey(scan::Up, true), trap::KeypadUp},
        TrapCase{extendedKey(scan::Left, true), trap::KeypadLeft},
        TrapCase{extendedKey(scan::Right, true), trap::KeypadRight},
        TrapCase{extendedKey(scan::Down, true), trap::KeypadDown},
        TrapCase{extendedKey(scan::Up), 0}, TrapCase{extendedKey(scan::Left), 0},
        TrapCase{extendedKey(scan::Right), 0}, TrapCase{extendedKey(scan::Down), 0},
        TrapCase{extendedKey(scan::Home, true), 0}, TrapCase{extendedKey(scan::PageUp, true), 0},
        // Ordinary keys whose character code equals a scan code are not function keys.
        TrapCase{charKey(59), 0}, TrapCase{charKey(68), 0}, TrapCase{charKey(27), 0},
        TrapCase{extendedKey(scan::Insert), 0}, TrapCase{extendedKey(scan::CtrlEnd), 0},
        TrapCase{extendedKey(scan::F1 - 1), 0}, TrapCase{extendedKey(scan::AltF1 + 10), 0}));

struct ClockCase {
  int hours, minutes, seconds, hundredths;
  float value;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.hours << ":" << c.minutes << ":" << c.seconds << "." << c.hundredths;
}

class ClockValueTable : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockValueTable, RoundsOnceToSingle) {
  const ClockCase& c = GetParam();
  EXPECT_EQ(system::clockValue(c.hours, c.minutes, c.seconds, c.hundredths), c.value);
}

// Above 32768 seconds a single holds steps of 1/256, above 65536 steps of 1/128.
INSTANTIATE_TEST_SUITE_P(
    Times, ClockValueTable,
    ::testing::Values(ClockCase{0, 0, 0, 0, 0.0f}, ClockCase{0, 0, 0, 1, 0.01f},
                      ClockCase{0, 1, 0, 50, 60.5f}, ClockCase{9, 6, 8, 0, 32768.0f},
                      ClockCase{12, 0, 0, 1, 43200.01171875f},
                      ClockCase{18, 12, 16, 0, 65536.0f},
                      ClockCase{18, 12, 16, 1, 65536.0078125f},
                      ClockCase{23, 59, 59, 99, 86399.9921875f}));

TEST(ClockValue, EveryHundredthOfTheDayIsTheNearestSingle) {
  // Both operands are exact in single precision, so one single division is the single
  // nearest to the exact quotient: a second, independent way to the same rounding.
  float previous = -1;
  for (int total = 0; total < 24 * 3600 * 100; ++total) {
    const int h = total / 360000;
    const int m = total / 6000 % 60;
    const int s = total / 100 % 60;
    const int hs = total % 100;
    const float value = system::clockValue(h, m, s, hs);
    ASSERT_EQ(value, static_cast<float>(total) / 100.0f) << h << ':' << m << ':' << s << '.' << hs;
    ASSERT_GE(value, previous);
    previous = value;
  }
}

}  // namespace
}  // namespace korvelin::console
