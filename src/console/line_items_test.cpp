/*
 * Checks, by table, which item a finished input line reads as and which lines are refused. Each
 * case pairs a line with the expected optional, and a parameterized fixture hands the cases one at
 * a time to a test body that calls the reader and compares. The cases share no state, so a new one
 * can go anywhere in its table. Negative zero is tested apart from the number table.
 */
#include "console/line_items.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

namespace korvelin::console {
namespace {

struct TextCase {
  std::string line;
  // An empty string is an item and nullopt a refusal: the line "" reads as "", while "," has no
  // item.
  std::optional<std::string> item;
};

// Case values name themselves in test names and failure messages.
void PrintTo(const TextCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.line); }

class TextItemTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextItemTable, ReadsOneItem) {
  EXPECT_EQ(readTextItem(GetParam().line), GetParam().item) << '[' << GetParam().line << ']';
}

// A quote opens a quoted item only as the first character after the separators, so it"s keeps its
// quote. Only blanks are dropped at the end, so "a\t" keeps its tab. The NUL case passes its
// length, since a plain literal would stop at "a".
INSTANTIATE_TEST_SUITE_P(
    Lines, TextItemTable,
    ::testing::Values(TextCase{"", ""}, TextCase{"   ", ""}, TextCase{" y ", "y"},
                      TextCase{"\t\n y", "y"}, TextCase{"Kart 12", "Kart 12"},
                      TextCase{"MiXeD", "MiXeD"}, TextCase{"a\t", "a\t"},
                      TextCase{"one,two", std::nullopt}, TextCase{"one, two", std::nullopt},
                      TextCase{"one,", std::nullopt}, TextCase{",", std::nullopt},
                      TextCase{"\"one, two\"", "one, two"}, TextCase{"  \" a \"  ", " a "},
                      TextCase{"\"\"", ""}, TextCase{"\"quoted\" tail", std::nullopt},
                      TextCase{"\"a\",b", std::nullopt}, TextCase{"\"unclosed, to end", "unclosed, to end"},
                      TextCase{"it\"s", "it\"s"}, TextCase{std::string("a\0b", 3), std::string("a\0b", 3)}));

struct NumberCase {
  std::string line;
  std::optional<float> value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.line); }

class NumberItemTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberItemTable, ReadsOneNumber) {
  const std::optional<float> got = readNumberItem(GetParam().line);
  // ASSERT leaves the test on a mismatch, so the expected value is dereferenced below only when it
  // exists.
  ASSERT_EQ(got.has_value(), GetParam().value.has_value()) << '[' << GetParam().line << ']';
  if (got) {
    // Equality is exact, so a result one rounding step off fails.
    EXPECT_EQ(*got, *GetParam().value) << '[' << GetParam().line << ']';
  }
}

// 16777217 lies halfway between two floats and goes to the even one, 16777216. The long
// 1.00000005... lies just above such a midpoint: through double it would land on the midpoint and
// then round down to 1. For 300 nines decimalOrder gives 299, so the line is refused; for the 1
// after 300 zeros it gives -301, so the line reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, NumberItemTable,
    ::testing::Values(
        NumberCase{"", 0.0f}, NumberCase{"  \t", 0.0f}, NumberCase{" 3.5 ", 3.5f},
        NumberCase{"1234", 1234.0f}, NumberCase{"-12.25", -12.25f}, NumberCase{"+7", 7.0f},
        NumberCase{".5", 0.5f}, NumberCase{"5.", 5.0f}, NumberCase{"-.25", -0.25f},
        NumberCase{"1E3", 1000.0f}, NumberCase{"1e3", 1000.0f}, NumberCase{"2.5E-2", 0.025f},
        NumberCase{"1D3", 1000.0f}, NumberCase{"1.5d+2", 150.0f}, NumberCase{"007", 7.0f},
        NumberCase{"\n 42 \t\n", 42.0f},
        // Rounded once to single precision, not through double.
        NumberCase{"0.1", 0.1f}, NumberCase{"16777217", 16777216.0f},
        NumberCase{"1.00000005960464477539062500001", 1.00000012f},
        NumberCase{"3.4028235E38", FLT_MAX},
        // Too small rounds to 0; too large is refused.
        NumberCase{"1E-50", 0.0f}, NumberCase{"-1E-50", 0.0f}, NumberCase{"1E39", std::nullopt},
        NumberCase{"-1E39", std::nullopt}, NumberCase{"1E99999999999999999999", std::nullopt},
        NumberCase{"1E-99999999999999999999", 0.0f},
        NumberCase{std::string(300, '9'), std::nullopt},
        NumberCase{"0." + std::string(300, '0') + "1", 0.0f},
        NumberCase{"0E99999", 0.0f},
        // Anything but blanks, tabs and line feeds after the number refuses the line.
        NumberCase{"12abc", std::nullopt}, NumberCase{"12 3", std::nullopt},
        NumberCase{"1,2", std::nullopt}, NumberCase{"abc", std::nullopt},
        NumberCase{".", std::nullopt}, NumberCase{"-", std::nullopt}, NumberCase{"+-1", std::nullopt},
        NumberCase{"1E", std::nullopt}, NumberCase{"1E+", std::nullopt},
        NumberCase{"1.2.3", std::nullopt}, NumberCase{"inf", std::nullopt},
        NumberCase{"nan", std::nullopt}, NumberCase{"0x10", std::nullopt},
        NumberCase{"\"5\"", std::nullopt}, NumberCase{"5\r", std::nullopt},
        NumberCase{std::string("5\0", 2), std::nullopt}));

TEST(NumberItem, NegativeZeroReadsAsZero) {
  const std::optional<float> zero = readNumberItem("-0");
  ASSERT_TRUE(zero);
  // The sign bit is checked because -0.0f == 0.0f would hold either way.
  EXPECT_FALSE(std::signbit(*zero));
}

}  // namespace
}  // namespace korvelin::console
