#include "report/report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "frame/maker.hpp"
#include "support/report_fixtures.hpp"
#include "support/scripted_terminal.hpp"
#include "timing/lap_timing.hpp"

namespace korvelin::report {
namespace {

using testing::addLap;
using testing::crlfLines;
using testing::finishRun;
using testing::setName;

constexpr std::int16_t kEnglish = -1;
constexpr std::int16_t kMetric = 1;

std::string titleLines() {
  std::string second(13, ' ');
  second += "KORVELIN  v1.0  ";
  second += maker::kNotice;
  second += std::string(12, ' ');
  return crlfLines({kReportTitle, second});
}

// The run of the report example: Kart 14 and Blue 7 with three laps each, the other cars
// named with blanks.
timing::TimingState exampleRun() {
  timing::TimingState state;
  for (int car = 1; car <= timing::kCars; ++car) setName(state.car(car), "");
  setName(state.car(1), "Kart 14");
  setName(state.car(2), "Blue 7");
  for (float seconds : {72.33984375f, 70.5546875f, 71.10546875f}) addLap(state.car(1), seconds);
  for (float seconds : {75.0390625f, 69.87890625f, 73.37109375f}) addLap(state.car(2), seconds);
  finishRun(state);
  return state;
}

std::string exampleBody(std::string_view unit) {
  const std::string u(unit);
  return crlfLines({
      "",
      " Lap Kart 14       Lap Blue 7        Lap               Lap             ",
      "  1   1:12.339      1   1:15.039       ",
      "",
      "  2   1:10.554      2   1:09.878       ",
      "",
      "  3   1:11.105      3   1:13.371       ",
      "",
      " Lap               Lap               Lap               Lap             ",
      "         ",
      "",
      "         ",
      "",
      "         ",
      "",
      "",
      "                          Driver = Kart 14     ",
      "  Total track time =  3:33.998       Completed laps =  3 ",
      "      Fast laptime =  1:10.554     Fast lap speed =  38.269 " + u,
      "      Slow laptime =  1:12.338     Slow lap speed =  37.324 " + u,
      "   Average laptime =  1:11.332  Average lap speed =  37.851 " + u,
      "",
      "                          Driver = Blue 7      ",
      "  Total track time =  3:38.287       Completed laps =  3 ",
      "      Fast laptime =  1:09.877     Fast lap speed =  38.639 " + u,
      "      Slow laptime =  1:15.039     Slow lap speed =  35.981 " + u,
      "   Average laptime =  1:12.762  Average lap speed =  37.107 " + u,
  });
}

TEST(ReportText, WritesTheExampleRunByteForByte) {
  const timing::TimingState state = exampleRun();
  EXPECT_EQ(reportText(state, state.maxLapCount, kEnglish, 0.75f),
            titleLines() + exampleBody("mph"));
  EXPECT_EQ(reportText(state, state.maxLapCount, kMetric, 0.75f),
            titleLines() + exampleBody("kph"));
}

TEST(ReportText, WritesTheExampleRunAsLapMarkingRecordsIt) {
  console::ScriptedClock clock;
  console::ScriptedTerminal terminal(clock);
  console::Console console(terminal, clock);
  timing::TimingState state;
  state.setColumns();
  state.setRows();
  for (int car = 1; car <= timing::kCars; ++car) setName(state.car(car), "");
  setName(state.car(1), "Kart 14");
  setName(state.car(2), "Blue 7");
  timing::LapTiming timing(console, state);
  // Clock values whose differences are the example's lap times exactly.
  const double marks[][2] = {{1000, 1000},
                             {1072.33984375, 1075.0390625},
                             {1142.89453125, 1144.91796875},
                             {1214, 1218.2890625}};
  for (const auto& mark : marks) {
    for (int car = 1; car <= 2; ++car) {
      clock.set(mark[car - 1]);
      timing.markLap(car);
    }
  }
  timing.onFinishKey();
  EXPECT_EQ(reportText(state, state.maxLapCount, kEnglish, 0.75f),
            titleLines() + exampleBody("mph"));
}

TEST(ReportText, TitleLinesStartWithThirteenBlanks) {
  const std::string text = reportText(timing::TimingState{}, 0, kEnglish, 0);
  EXPECT_EQ(text.substr(0, 14), std::string(13, ' ') + "L");
  const std::size_t second = text.find("\r\n") + 2;
  EXPECT_EQ(text.substr(second, 21), std::string(13, ' ') + "KORVELIN");
}

TEST(ReportText, RunWithoutLapsHasFiveLinesWithTheStoredIdentifiers) {
  const timing::TimingState state;  // identifiers never entered: twelve NUL characters
  const std::string nul(12, '\0');
  const std::string heading = " Lap " + nul + "  Lap " + nul + "  Lap " + nul + "  Lap " + nul;
  EXPECT_EQ(reportText(state, 0, kEnglish, 0.75f),
            titleLines() + crlfLines({"", heading, heading}));
}

TEST(ReportText, EmptyCellsAddNoCharacters) {
  timing::TimingState state = exampleRun();
  for (float seconds : {70.0f, 70.0f}) addLap(state.car(2), seconds);  // car 2 now has 5
  addLap(state.car(4), 61.5f);
  finishRun(state);
  const std::string text = reportText(state, state.maxLapCount, kEnglish, 0.75f);
  EXPECT_NE(text.find("\r\n  1   1:12.339      1   1:15.039         1   1:01.500 \r\n\r\n"
                      "  2   1:10.554      2   1:09.878       \r\n"),
            std::string::npos);
  // Rows 4 and 5: car 1 has no lap there, so car 2's lap line starts at column 4.
  EXPECT_NE(text.find("\r\n     4   1:10.000       \r\n\r\n     5   1:10.000       \r\n\r\n"
                      " Lap "),
            std::string::npos);
  EXPECT_NE(text.find("Driver = Blue 7      \r\n  Total track time =  5:58.287       "
                      "Completed laps =  5 \r\n"),
            std::string::npos);
}

TEST(ReportText, CarOfTheSecondTableWithMoreLapsThanAnyOfTheFirst) {
  timing::TimingState state = exampleRun();
  setName(state.car(7), "Red 3");
  for (int lap = 1; lap <= 5; ++lap) addLap(state.car(7), 65.25f);
  finishRun(state);
  ASSERT_EQ(state.maxLapCount, 5);
  const std::string text = reportText(state, state.maxLapCount, kEnglish, 0.75f);
  const std::size_t second = text.find(" Lap               Lap               Lap Red 3   ");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(text.rfind("  3   1:11.105      3   1:13.371       \r\n\r\n"
                       "         \r\n\r\n         \r\n\r\n Lap ",
                       second),
            std::string::npos);
  EXPECT_NE(text.find("        1   1:05.250    \r\n\r\n", second), std::string::npos);
  EXPECT_NE(text.find("        5   1:05.250    \r\n\r\n\r\n", second), std::string::npos);
  EXPECT_NE(text.find("Driver = Red 3       \r\n  Total track time =  5:26.250       "
                      "Completed laps =  5 \r\n"),
            std::string::npos);
}

TEST(ReportText, SpeedFieldsWidenForLargeAndNegativeSpeeds) {
  struct SpeedCase {
    float trackLength;
    const char* fast;
    const char* slow;
    const char* average;
  };
  // One car with laps of 60 and 120 seconds: speeds are trackLength * 60, * 30 and * 40.
  const SpeedCase cases[] = {
      {20.575f, "%1234.500", "617.250", "823.000"},
      {-0.2f, "-12.000", " -6.000", " -8.000"},
      {-2.0f, "%-120.000", "-60.000", "-80.000"},
      {0, "  0.000", "  0.000", "  0.000"},
  };
  for (const SpeedCase& c : cases) {
    timing::TimingState state;
    for (float seconds : {60.0f, 120.0f}) addLap(state.car(1), seconds);
    finishRun(state);
    const std::string text = reportText(state, state.maxLapCount, kMetric, c.trackLength);
    SCOPED_TRACE(c.trackLength);
    EXPECT_NE(
        text.find("      Fast laptime =  1:00.000     Fast lap speed = " + std::string(c.fast) +
                  " kph\r\n      Slow laptime =  2:00.000     Slow lap speed = " + c.slow +
                  " kph\r\n   Average laptime =  1:30.000  Average lap speed = " + c.average +
                  " kph\r\n"),
        std::string::npos)
        << text;
  }
}

TEST(ReportText, OnlyCarsWhoseFirstLapTookTimeGetABlock) {
  timing::TimingState state = exampleRun();
  setName(state.car(3), "Twin");
  for (float seconds : {0.0f, 60.0f, 60.0f}) addLap(state.car(3), seconds);
  finishRun(state);
  const std::string text = reportText(state, state.maxLapCount, kEnglish, 0.75f);
  EXPECT_NE(text.find("      1   0:00.000 "), std::string::npos);
  EXPECT_EQ(text.find("Driver = Twin"), std::string::npos);
  EXPECT_NE(text.find("Driver = Blue 7"), std::string::npos);
}

TEST(ReportText, LongLapsAndLapsBeyondTheThousandthReadBackRight) {
  timing::TimingState state;
  setName(state.car(1), "Endurance");
  addLap(state.car(1), 6000);  // 100:00.000
  addLap(state.car(1), 7384);  // 123:04.000
  setName(state.car(5), "Sprint");
  for (int lap = 1; lap <= 1001; ++lap) addLap(state.car(5), lap == 1000 ? 55.5f : 60.0f);
  finishRun(state);
  const std::string text = reportText(state, state.maxLapCount, kEnglish, 1);
  EXPECT_NE(text.find("\r\n  1  100:00.000 " + std::string(9, ' ') + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n1000  0:55.500 " + std::string(9, ' ') + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n1001  1:00.000 " + std::string(9, ' ') + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("Driver = Endurance   \r\n  Total track time = 223:04.000       "
                      "Completed laps =  2 \r\n"
                      "      Fast laptime = 100:00.000     Fast lap speed =   0.600 mph\r\n"
                      "      Slow laptime = 123:04.000     Slow lap speed =   0.488 mph\r\n"),
            std::string::npos)
      << text.substr(text.find("Driver = Endurance"));
  EXPECT_NE(text.find("Driver = Sprint      \r\n  Total track time = 1000:55.500       "
                      "Completed laps =  1001 \r\n"
                      "      Fast laptime =  0:55.500     Fast lap speed =  64.865 mph\r\n"),
            std::string::npos)
      << text.substr(text.find("Driver = Sprint"));
}

}  // namespace
}  // namespace korvelin::report
