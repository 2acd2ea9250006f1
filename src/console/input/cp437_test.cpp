/*
 * Checks sample glyphs first, then takes bytes 1 to 255 to Unicode and back.
 */
#include "console/input/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace korvelin::console {
namespace {

TEST(Cp437, GlyphsOfTheCodePage) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  for (const Case& c :
       {Case{0, U' '}, Case{1, U'\u263A'}, Case{20, U'\u00B6'}, Case{65, U'A'},
        Case{127, U'\u2302'}, Case{130, U'\u00E9'}, Case{176, U'\u2591'}, Case{196, U'\u2500'},
        Case{219, U'\u2588'}, Case{225, U'\u00DF'}, Case{254, U'\u25A0'}, Case{255, U'\u00A0'}}) {
    EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
  }
}

TEST(Cp437, EveryGlyphIsDistinctAndPrintableOnesComeBack) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0 gives a space, as 32 does, and would fail the distinctness check.
  for (int b = 1; b < 256; ++b) {
    const char32_t g = cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(g).second) << b;
    const auto back = unicodeToCp437(g);
    // Control codes and 127 convert one way only: 1 gives U+263A, but U+263A must give no byte.
    if (b >= 32 && b != 127) {
      // ASSERT ends the test here, before an empty optional is dereferenced below.
      ASSERT_TRUE(back.has_value()) << b;
      EXPECT_EQ(*back, b);
    } else {
      EXPECT_FALSE(back.has_value()) << b;
    }
  }
  EXPECT_FALSE(unicodeToCp437(U'\u20AC').has_value());
  EXPECT_FALSE(unicodeToCp437(0x10FFFF).has_value());
}

}  // namespace
}  // namespace korvelin::console
