/*
 * Checks the text reportText makes of a run, whole for the example run and mostly by searching for
 * pieces of it in the others. Most runs are put together with RunBuilder; one goes through the
 * model's own set-up, start, press and finish calls and must give the same text. The expected text
 * follows the report's order: title lines, two tables of four cars, then a block for each car that
 * has statistics.
 */
#include "report/report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "frame/maker.hpp"
#include "run/run.hpp"
#include "support/report_fixtures.hpp"

namespace korvelin::report {
namespace {

using testing::crlfLines;
using testing::RunBuilder;

// The second line is the header text with the 12 blanks that reportText adds to it; the empty line
// after it belongs to the body.
std::string titleLines() {
  std::string second(13, ' ');
  second += "KORVELIN  v1.0  ";
  second += maker::kNotice;
  second += std::string(12, ' ');
  return crlfLines({kReportTitle, second});
}

// The run of the report example: Kart 14 and Blue 7 with three laps each, the other cars
// named with blanks.
RunBuilder exampleRun(run::Units units = run::Units::kEnglish) {
  // The track length is left to the builder: a fastest lap of 70.554 seconds at 38.269 makes it
  // 0.75.
  RunBuilder run(units);
  run.blankNames().name(1, "Kart 14").name(2, "Blue 7");
  run.laps(1, {72.33984375f, 70.5546875f, 71.10546875f});
  run.laps(2, {75.0390625f, 69.87890625f, 73.37109375f});
  return run;
}

std::string exampleBody(std::string_view unit) {
  const std::string u(unit);
  // The table shows 1:12.339 but the block 1:12.338, because the lap read back is the float
  // 72.338997 and the time text cuts the thousandth instead of rounding it. A car without laps
  // adds nothing to a row but the three blanks between columns, so the second table's rows are
  // nine blanks.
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
  // The units change only the word after the speed; the figures are not converted.
  EXPECT_EQ(reportText(exampleRun().finished()), titleLines() + exampleBody("mph"));
  EXPECT_EQ(reportText(exampleRun(run::Units::kMetric).finished()),
            titleLines() + exampleBody("kph"));
}

TEST(ReportText, WritesTheExampleRunAsTheClockMakesIt) {
  run::RunModel run;
  run.chooseUnits(run::Units::kEnglish);
  run.changeTrackLength(0.75f);
  // An empty identifier gives the blanks exampleBody has; one never entered would put NUL
  // characters in the headings.
  for (int car = 1; car <= run::kCars; ++car) run.changeIdentifier(car, "");
  run.changeIdentifier(1, "Kart 14");
  run.changeIdentifier(2, "Blue 7");
  run.start(990);
  // Clock values whose differences are the example's lap times exactly.
  const float marks[][2] = {{1000, 1000},
                            {1072.33984375f, 1075.0390625f},
                            {1142.89453125f, 1144.91796875f},
                            {1214, 1218.2890625f}};
  // The first mark starts lap 1 and each later one ends a lap, so four marks make three laps:
  // 1142.89453125 - 1072.33984375 is 70.5546875. Car 1's time in a mark is never the later one, so
  // pressing it first keeps the clock from running back.
  for (const auto& mark : marks) {
    for (int car = 1; car <= 2; ++car) run.press(car, mark[car - 1]);
  }
  run.finish(1300);
  EXPECT_EQ(reportText(run), titleLines() + exampleBody("mph"));
}

// titleLines takes the title from kReportTitle and would follow a change to it; here the blanks
// are counted out.
TEST(ReportText, TitleLinesStartWithThirteenBlanks) {
  const std::string text = reportText(run::RunModel{});
  EXPECT_EQ(text.substr(0, 14), std::string(13, ' ') + "L");
  const std::size_t second = text.find("\r\n") + 2;
  EXPECT_EQ(text.substr(second, 21), std::string(13, ' ') + "KORVELIN");
}

TEST(ReportText, RunWithoutLapsHasFiveLinesWithTheStoredIdentifiers) {
  const run::RunModel run;  // identifiers never entered: twelve NUL characters
  const std::string nul(12, '\0');
  const std::string heading = " Lap " + nul + "  Lap " + nul + "  Lap " + nul + "  Lap " + nul;
  EXPECT_EQ(reportText(run), titleLines() + crlfLines({"", heading, heading}));
}

TEST(ReportText, EmptyCellsAddNoCharacters) {
  RunBuilder run = exampleRun();
  run.laps(2, {70.0f, 70.0f});  // car 2 now has 5
  run.laps(4, {61.5f});
  const std::string text = reportText(run.finished());
  // Car 3's empty cell leaves only its separators, so car 4's lap stands to the left of its
  // heading.
  EXPECT_NE(text.find("\r\n  1   1:12.339      1   1:15.039         1   1:01.500 \r\n\r\n"
                      "  2   1:10.554      2   1:09.878       \r\n"),
            std::string::npos);
  // Rows 4 and 5: car 1 has no lap there, so car 2's lap line starts at column 4.
  EXPECT_NE(text.find("\r\n     4   1:10.000       \r\n\r\n     5   1:10.000       \r\n\r\n"
                      " Lap "),
            std::string::npos);
  // The first three laps give 218.287 seconds and the two added 140, together 358.287 or 5:58.287.
  EXPECT_NE(text.find("Driver = Blue 7      \r\n  Total track time =  5:58.287       "
                      "Completed laps =  5 \r\n"),
            std::string::npos);
}

TEST(ReportText, CarOfTheSecondTableWithMoreLapsThanAnyOfTheFirst) {
  RunBuilder run = exampleRun();
  run.name(7, "Red 3").laps(7, std::vector<float>(5, 65.25f));
  const std::string text = reportText(run.finished());
  const std::size_t second = text.find(" Lap               Lap               Lap Red 3   ");
  ASSERT_NE(second, std::string::npos);
  // The first table gets rows 4 and 5 too, although none of its cars has such a lap, since both
  // tables have as many rows as the run's largest lap count. Searching back from the second
  // heading finds them in front of it.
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

// The field ###.### has seven places. 20.575 * 60 = 1234.5 does not fit and is written whole
// behind a %, as is -120.000, while -60.000 just fits and -6.000 gets a blank in front.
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
    RunBuilder run(run::Units::kMetric, c.trackLength);
    const std::string text = reportText(run.laps(1, {60.0f, 120.0f}).finished());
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
  RunBuilder run = exampleRun();
  // Counting stops at the lap of 0 seconds, so the two laps of a minute after it do not earn car 3
  // a block; its laps still stand in the table.
  const std::string text = reportText(run.name(3, "Twin").laps(3, {0.0f, 60.0f, 60.0f}).finished());
  EXPECT_NE(text.find("      1   0:00.000 "), std::string::npos);
  EXPECT_EQ(text.find("Driver = Twin"), std::string::npos);
  EXPECT_NE(text.find("Driver = Blue 7"), std::string::npos);
}

TEST(ReportText, LongLapsAndLapsBeyondTheThousandthReadBackRight) {
  RunBuilder run(run::Units::kEnglish, 1);
  run.name(1, "Endurance").laps(1, {6000, 7384});  // 100:00.000 and 123:04.000
  std::vector<float> sprint(1001, 60.0f);
  // Index 999 is lap 1000, the first whose number takes four places.
  sprint[999] = 55.5f;
  run.name(5, "Sprint").laps(5, sprint);
  const std::string text = reportText(run.finished());
  EXPECT_NE(text.find("\r\n  1  100:00.000 " + std::string(9, ' ') + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n1000  0:55.500 " + std::string(9, ' ') + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n1001  1:00.000 " + std::string(9, ' ') + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("Driver = Endurance   \r\n  Total track time = 223:04.000       "
                      "Completed laps =  2 \r\n"
                      "      Fast laptime = 100:00.000     Fast lap speed =   0.600 mph\r\n"
                      "      Slow laptime = 123:04.000     Slow lap speed =   0.488 mph\r\n"),
            std::string::npos)
      << text.substr(text.find("Driver = Endurance"));
  // 1000 laps of 60 seconds and one of 55.5 make 60055.5 seconds, so the minutes run to four
  // digits and are not turned into hours.
  EXPECT_NE(text.find("Driver = Sprint      \r\n  Total track time = 1000:55.500       "
                      "Completed laps =  1001 \r\n"
                      "      Fast laptime =  0:55.500     Fast lap speed =  64.865 mph\r\n"),
            std::string::npos)
      << text.substr(text.find("Driver = Sprint"));
}

}  // namespace
}  // namespace korvelin::report
