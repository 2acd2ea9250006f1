/*
 * Checks number texts and filled number fields against tables of exact strings. Each table row
 * becomes its own parameterized test, and the rows sit mostly on either side of a limit: the
 * eighth digit, seven places before or after the point, or the width of a field. Plain tests cover
 * the blank-stripping variant and the non-finite values.
 */
#include "figures/number_text.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace korvelin::figures {
namespace {

struct TextCase {
  float value;
  const char* text;
};

// Case values name themselves in test names and failure messages.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.value << " -> \"" << c.text << "\""; }

// The fixture adds nothing of its own; it only ties the tests to their parameter type.
class NumberTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTable, WritesSignAndSevenDigits) {
  EXPECT_EQ(numberText(GetParam().value), GetParam().text) << GetParam().value;
}

// Neighbouring rows fix where the behaviour changes. 9999999 stays plain while 1e7 needs eight
// places and turns to exponent form. 0.0012345 needs exactly seven places after the point, but
// 0.001234567 needs nine and becomes 1.234567E-03. 16777216 rounds up on its eighth digit, 6.
// 1e-40f is stored with reduced precision, hence 9.999946E-41.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTextTable,
    ::testing::Values(
        // Sign character, whole numbers, no 0 before the point.
        TextCase{0.0f, " 0"}, TextCase{-0.0f, " 0"}, TextCase{1.0f, " 1"}, TextCase{-1.0f, "-1"},
        TextCase{100.0f, " 100"}, TextCase{0.5f, " .5"}, TextCase{-0.5f, "-.5"},
        TextCase{0.1f, " .1"}, TextCase{0.0123f, " .0123"}, TextCase{12.25f, " 12.25"},
        // Seven significant digits, half up on the eighth.
        TextCase{1.0f / 3.0f, " .3333333"}, TextCase{2.0f / 3.0f, " .6666667"},
        TextCase{1.2345674f, " 1.234567"}, TextCase{1.2345675f, " 1.234568"},
        TextCase{123.4567f, " 123.4567"}, TextCase{1234.5678f, " 1234.568"},
        TextCase{1234567.75f, " 1234568"}, TextCase{0.99999994f, " .9999999"},
        TextCase{99999.992f, " 99999.99"}, TextCase{9.99999968e-23f, " 1E-22"},
        // Seven digits before the point is the most the plain form takes.
        TextCase{9999999.0f, " 9999999"}, TextCase{1e6f, " 1000000"}, TextCase{1e7f, " 1E+07"},
        TextCase{12345678.0f, " 1.234568E+07"}, TextCase{16777216.0f, " 1.677722E+07"},
        TextCase{-2.5e12f, "-2.5E+12"}, TextCase{1e38f, " 1E+38"},
        TextCase{FLT_MAX, " 3.402823E+38"},
        // Seven places after the point likewise.
        TextCase{1e-7f, " .0000001"}, TextCase{1e-8f, " 1E-08"}, TextCase{1.5e-8f, " 1.5E-08"},
        TextCase{1.234567e-7f, " 1.234567E-07"}, TextCase{0.001234567f, " 1.234567E-03"},
        TextCase{0.0012345f, " .0012345"}, TextCase{-1e-10f, "-1E-10"},
        TextCase{1e-40f, " 9.999946E-41"}));

TEST(NumberText, WholeNumberTextDropsOnlyTheBlank) {
  EXPECT_EQ(wholeNumberText(12.0f), "12");
  EXPECT_EQ(wholeNumberText(-12.0f), "-12");
  EXPECT_EQ(wholeNumberText(0.5f), ".5");
  EXPECT_EQ(wholeNumberText(1e7f), "1E+07");
}

// Infinity keeps its sign, while NaN is expected with a blank.
TEST(NumberText, NonFiniteValuesGiveAText) {
  EXPECT_EQ(numberText(std::numeric_limits<float>::infinity()), " INF");
  EXPECT_EQ(numberText(-std::numeric_limits<float>::infinity()), "-INF");
  EXPECT_EQ(numberText(std::nanf("")), " NaN");
}

struct FieldCase {
  const char* format;
  float value;
  const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FieldCase. The quotes make leading blanks visible in a message.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << "\"" << c.format << "\" " << c.value << " -> \"" << c.text << "\"";
}

// Separate from NumberTextTable because the parameter type differs; both suites below share it.
class NumberFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NumberFieldTable, FillsTheField) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(formatNumberField(c.format, c.value), c.text) << '"' << c.format << "\" " << c.value;
}

// The leading blank in " ##" is copied text, so the field itself has two places. 99.5 rounds to
// 100 and overflows it, and -10 overflows because the minus takes a place. 2.5 and -2.5 round away
// from zero to 3 and -3.
INSTANTIATE_TEST_SUITE_P(
    LapNumber, NumberFieldTable,
    ::testing::Values(FieldCase{" ##", 1, "  1"}, FieldCase{" ##", 12, " 12"},
                      FieldCase{" ##", 99, " 99"}, FieldCase{" ##", 100, " %100"},
                      FieldCase{" ##", 0, "  0"}, FieldCase{" ##", 2.5f, "  3"},
                      FieldCase{" ##", -2.5f, " -3"}, FieldCase{" ##", 9.5f, " 10"},
                      FieldCase{" ##", 99.5f, " %100"}, FieldCase{" ##", -9, " -9"},
                      FieldCase{" ##", -10, " %-10"}, FieldCase{" ##", 1e7f, " %1E+07"}));

// The width check follows the rounding: 999.9994 stays 999.999, but 999.9995 becomes 1000.000 and
// gets the "%". -99.9995 overflows the same way, as "-100" needs four places. At the small end,
// 0.0005 is exactly half a last place in its seven digits and rounds up, 0.0004999 drops to zero,
// and 1e-30 takes the early exit for tiny values.
INSTANTIATE_TEST_SUITE_P(
    Speed, NumberFieldTable,
    ::testing::Values(
        FieldCase{"###.###", 38.43416f, " 38.434"}, FieldCase{"###.###", -12.3456f, "-12.346"},
        FieldCase{"###.###", 0.5f, "  0.500"}, FieldCase{"###.###", -0.5f, " -0.500"},
        FieldCase{"###.###", 0, "  0.000"}, FieldCase{"###.###", 100, "100.000"},
        FieldCase{"###.###", -37.851f, "-37.851"}, FieldCase{"###.###", 999.9994f, "999.999"},
        FieldCase{"###.###", 999.9995f, "%1000.000"}, FieldCase{"###.###", 999.9996f, "%1000.000"},
        FieldCase{"###.###", 1234.5f, "%1234.500"}, FieldCase{"###.###", -123.4f, "%-123.400"},
        FieldCase{"###.###", -99.9994f, "-99.999"}, FieldCase{"###.###", -99.9995f, "%-100.000"},
        FieldCase{"###.###", 9999999.0f, "%9999999.000"}, FieldCase{"###.###", 1e7f, "%1E+07"},
        FieldCase{"###.###", 0.0005f, "  0.001"}, FieldCase{"###.###", 0.0004999f, "  0.000"},
        FieldCase{"###.###", 1e-30f, "  0.000"},
        // The text around the field is copied.
        FieldCase{"     Fast lap speed = ###.### mph", 38.43416f,
                  "     Fast lap speed =  38.434 mph"},
        FieldCase{"  Average lap speed = ###.### kph", 1234.5f,
                  "  Average lap speed = %1234.500 kph"}));

}  // namespace
}  // namespace korvelin::figures
