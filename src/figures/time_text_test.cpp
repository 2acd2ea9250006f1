#include "figures/time_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace korvelin::figures {
namespace {

struct Example {
  float seconds;
  const char* none;
  const char* one;
  const char* three;
};

// The inputs go through single precision exactly as the clock differences do: 9.95 is held
// as 9.9499998 and must show 09.949, never 09.950.
const Example kExamples[] = {
    {0.0f, " 0:00.", " 0:00.0", " 0:00.000"},
    {0.05f, " 0:00.", " 0:00.0", " 0:00.050"},
    {9.95f, " 0:09.", " 0:09.9", " 0:09.949"},
    {59.96f, " 0:59.", " 0:59.9", " 0:59.959"},
    {61.25f, " 1:01.", " 1:01.2", " 1:01.250"},
    {599.9f, " 9:59.", " 9:59.9", " 9:59.900"},
    {3599.96f, "59:59.", "59:59.9", "59:59.959"},
    {3600.0f, "60:00.", "60:00.0", "60:00.000"},
    {36000.0f, "600:00.", "600:00.0", "600:00.000"},
    {86399.99f, "1439:59.", "1439:59.9", "1439:59.992"},
    {-5.0f, " 0:55.", " 0:55.0", " 0:55.000"},
    {-86380.0f, " 0:20.", " 0:20.0", " 0:20.000"},
};

TEST(TimeTextTest, WorkedExamples) {
  for (const Example& e : kExamples) {
    EXPECT_EQ(timeText(e.seconds, 0), e.none) << e.seconds;
    EXPECT_EQ(timeText(e.seconds, 1), e.one) << e.seconds;
    EXPECT_EQ(timeText(e.seconds, 3), e.three) << e.seconds;
  }
}

TEST(TimeTextTest, MinutesSecondsAndDigits) {
  const struct {
    float seconds;
    int decimals;
    const char* text;
  } cases[] = {
      {60.0f, 3, " 1:00.000"},
      {65.0f, 3, " 1:05.000"},  // a whole remainder stays whole, never 04.999
      {65.25f, 3, " 1:05.250"},
      {70.5f, 3, " 1:10.500"},
      {600.0f, 3, "10:00.000"},  // from ten minutes on no blank in front
      {307.0f, 0, " 5:07."},
      {83.6f, 0, " 1:23."},
      {-0.05f, 3, " 0:59.950"},
      {1.25f, 6, " 0:01.250000"},
      {12.345678f, 6, " 0:12.345678"},
      {754.5f, 3, "12:34.500"},
      {600000000.0f, 3, "1E+07:00.000"},  // ten million minutes take the exponent form
      {3599.9998f, 3, "59:59.999"},       // just below a whole minute stays in that minute
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timeText(c.seconds, c.decimals), c.text) << c.seconds << " / " << c.decimals;
  }
}

TEST(TimeTextTest, DecimalsOutsideTheRangeAreClampedToZeroOrSix) {
  EXPECT_EQ(timeText(61.25f, -2), " 1:01.");
  EXPECT_EQ(timeText(61.25f, 9), " 1:01.250000");
}

TEST(LapLineTest, TimeTextStaysAtCharacterSix) {
  const struct {
    int lap;
    const char* lapText;
    const char* line;
  } cases[] = {
      {1, " 1:05.250", "  1   1:05.250 "},   {9, " 0:00.000", "  9   0:00.000 "},
      {10, "10:00.000", " 10  10:00.000 "},  {12, "12:34.500", " 12  12:34.500 "},
      {100, " 1:05.250", "100   1:05.250 "}, {250, " 1:05.250", "250   1:05.250 "},
      {999, " 0:59.959", "999   0:59.959 "}, {1000, " 1:05.250", "1000  1:05.250 "},
      {3, "100:00.000", "  3  100:00.000 "},
  };
  for (const auto& c : cases) {
    const std::string line = lapLineText(c.lap, c.lapText);
    EXPECT_EQ(line, c.line) << c.lap;
    EXPECT_EQ(line.substr(5, std::string(c.lapText).size()), c.lapText) << c.lap;
  }
}

TEST(ShownTimeTest, IsWhatTheTimeTextShows) {
  // Laps up to a day, at steps that are no round number of thousandths, and the singles on
  // either side of whole thousandths, where a cut could go wrong.
  auto check = [](float seconds) {
    const ShownTime shown = shownTime(seconds);
    ASSERT_GE(shown.thousandths, 0);
    ASSERT_LT(shown.thousandths, 60000);
    char text[32];
    std::snprintf(text, sizeof text, "%2.0f:%02d.%03d", static_cast<double>(shown.minutes),
                  shown.thousandths / 1000, shown.thousandths % 1000);
    ASSERT_EQ(text, timeText(seconds, 3)) << seconds;
  };
  for (double s = 0; s < 86400; s += 0.7131) check(static_cast<float>(s));
  for (int n = 0; n < 600000; n += 7) {
    const float exact = static_cast<float>(n / 1000.0);
    check(exact);
    check(std::nextafter(exact, 0.0f));
    check(std::nextafter(exact, 1e9f));
  }
}

}  // namespace
}  // namespace korvelin::figures
