/*
 * Checks the code page 437 conversions in both directions, with hand-picked samples and with loops
 * over byte ranges. Single glyphs are tested first, and the later text tests lean on them: the
 * UTF-8 made from a high byte is decoded again by the console's own decoder and compared with that
 * byte's glyph. Failure messages carry the byte or text at fault.
 */
#include "charset/cp437.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "console/input/key_decoder.hpp"

namespace korvelin::charset {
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
  // Starts at 1 because 0 shows as a blank, the same glyph as 32, and would fail the distinctness
  // check.
  for (int b = 1; b < 256; ++b) {
    const char32_t g = cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(g).second) << b;
    const auto back = unicodeToCp437(g);
    if (b >= 32 && b != 127) {
      ASSERT_TRUE(back.has_value()) << b;
      EXPECT_EQ(*back, b);
    } else {
      EXPECT_FALSE(back.has_value()) << b;
    }
  }
  EXPECT_FALSE(unicodeToCp437(U'\u20AC').has_value());
  EXPECT_FALSE(unicodeToCp437(0x10FFFF).has_value());
}

TEST(Cp437, TextBecomesUtf8AsFileNamesNeed) {
  struct Case {
    std::string cp437;
    std::string utf8;
  };
  // The control sample passes its length of 5, since a plain literal would end at the NUL. Its
  // bytes must come out unchanged.
  for (const Case& c :
       {Case{"race.txt", "race.txt"}, Case{"\x82.txt", "\xc3\xa9.txt"},
        Case{"\x8e\x99\x9a", "\xc3\x84\xc3\x96\xc3\x9c"},
        Case{"\xb0\xfe", "\xe2\x96\x91\xe2\x96\xa0"}, Case{"\xff", "\xc2\xa0"},
        Case{std::string("a\x01\t\x7f\0", 5), std::string("a\x01\t\x7f\0", 5)}, Case{"", ""}}) {
    EXPECT_EQ(cp437ToUtf8(c.cp437), c.utf8);
  }
  // Every position above 127 becomes the one well-formed character of its glyph.
  for (int b = 128; b < 256; ++b) {
    const std::string utf8 = cp437ToUtf8(std::string(1, static_cast<char>(b)));
    const console::Utf8Result decoded = console::decodeUtf8(utf8);
    EXPECT_TRUE(decoded.valid) << b;
    // Equal lengths prove that nothing follows the one decoded character.
    EXPECT_EQ(decoded.length, utf8.size()) << b;
    EXPECT_EQ(decoded.codePoint, cp437ToUnicode(static_cast<std::uint8_t>(b))) << b;
  }
}

}  // namespace
TEST(Cp437, Utf8TextTakesItsFirstCharactersInTheCodePage) {
  struct Case {
    std::string_view utf8;
    std::size_t count;
    std::string cp437;
  };
  // Literals are split where a hex digit follows an escape, as in "\x89" "curies", because the
  // escape would otherwise swallow the c. The count is of characters, not bytes: the four-byte
  // flag gives one '?', so a count of 3 still reaches the F.
  const Case cases[] = {
      {"Kart 14", 12, "Kart 14"},
      {"Les \xC3\x89" "curies du Nord", 12, "Les \x90" "curies "},  // \xC9 is 0x90
      {"Gr\xC3\xBCn", 2, "Gr"},                               // cut by characters
      {"\xE2\x82\xAC" "5", 12, "?5"},                            // no euro in the code page
      {"a\xFF" "b", 12, "a?b"},                                   // no UTF-8
      {"\xC3", 12, "?"},                                       // cut inside a character
      {"\xF0\x9F\x8F\x81 Flag", 3, "? F"},                   // four bytes, one character
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ToCp437(c.utf8, c.count), c.cp437) << c.utf8;
}

}  // namespace korvelin::charset
