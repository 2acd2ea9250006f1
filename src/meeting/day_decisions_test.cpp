// Race control's decisions carried into the day: each heat's decisions file beside its
// journal, both written as the timer and race control write them, and the points and grids
// that follow, each worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meeting/day.hpp"
#include "meeting/grid.hpp"
#include "meeting/points.hpp"
#include "run/run.hpp"
#include "support/journalled_day.hpp"

namespace korvelin::meeting {
namespace {

using korvelin::testing::Entry;
using korvelin::testing::JournalledDay;

run::Session laps(int n) { return {run::SessionKind::kLapRace, 0, n}; }

// Four Seniors, two heats and a final: the second heat on the first's top four inverted, the
// final on the heats' combined positions; 10, 8, 6, 5 points, the worse heat dropped.
Programme fourSeniors() {
  Programme programme;
  programme.classes = {RaceClass{"Senior", {}, NumberRange{50, 99}}};
  programme.runs = {
      {"Heat 1", RunKind::kHeat, laps(3), {"Senior"}, {}, {}},
      {"Heat 2", RunKind::kHeat, laps(3), {"Senior"}, {GridKind::kInvertedTop, 4, {"Heat 1"}}, {}},
      {"Final",
       RunKind::kFinal,
       laps(3),
       {"Senior"},
       {GridKind::kCombinedPositions, 0, {"Heat 1", "Heat 2"}},
       {}},
  };
  programme.points = {{10, 8, 6, 5}, 1, TieBreak::kCountBack};
  return programme;
}

// Each car's three laps of a heat, cars 1 to 4 being 50 Abe, 51 Bo, 52 Cy, 53 Di; each starts
// its first lap a hundredth after the car before.
std::vector<Entry> heat(double abe, double bo, double cy, double di) {
  return {{"50 Abe", std::vector<double>(3, abe)},
          {"51 Bo", std::vector<double>(3, bo)},
          {"52 Cy", std::vector<double>(3, cy)},
          {"53 Di", std::vector<double>(3, di)}};
}

// A points row as "NAME ROUND ROUND = TOTAL": a dropped round in brackets, DQ, - for absent.
std::string rowText(const PointsRow& row) {
  std::string text = row.competitor;
  for (const Round& round : row.rounds) {
    const std::string points = round.status == Status::kDisqualified ? "DQ"
                               : round.status == Status::kAbsent     ? "-"
                                                                     : std::to_string(round.points);
    text += " " + (round.dropped ? "(" + points + ")" : points);
  }
  return text + " = " + std::to_string(row.total);
}

std::vector<std::string> order(const RunResult& result) {
  std::vector<std::string> names;
  for (const CarResult& car : result.cars) names.push_back(car.competitor);
  return names;
}

constexpr const char* kHeader = "korvelin-decisions 1\n";

TEST(MeetingDecisions, RaceControlsDecisionsMoveTheDaysPlacesPointsAndGrids) {
  // Heat 1 to the flag: Abe 121.00, Bo 124.01, Cy 136.02, Di 139.03 from F9.
  // Heat 2: Cy 120.72, Di 121.63, Abe 122.20, Bo 122.81.
  struct Case {
    const char* name;
    std::string heatOneDecisions;  // Empty for no file.
    std::string heatTwoDecisions;
    std::vector<std::string> programmeDisqualifies;  // From heat 1.
    std::vector<std::string> heatOne, heatTwo;       // The results' order.
    std::string shown;                               // A line of the day's text.
    Grid heatTwoGrid, finalGrid;
    std::vector<std::string> points;  // After heat 2, the leader first.
  };
  // Without a decision: points 10, 8, 6, 5 and 10, 8, 6, 5 to Cy, Di, Abe, Bo. Abe and Cy
  // keep 10 each (a win, a third), Cy ahead by the latest heat; Di and Bo 8 each, Di ahead
  // so. Combined: Abe and Cy 4 (Cy's 39.90 beats Abe's 40.00), Bo and Di 6 (Di's 40.20
  // beats Bo's 40.60).
  const Case undecided{
      "no decision",
      "",
      "",
      {},
      {"50 Abe", "51 Bo", "52 Cy", "53 Di"},
      {"52 Cy", "53 Di", "50 Abe", "51 Bo"},
      "  1  50 Abe      Senior         1     3    40.00\n",
      {"53 Di", "52 Cy", "51 Bo", "50 Abe"},
      {"52 Cy", "50 Abe", "53 Di", "51 Bo"},
      {"52 Cy (6) 10 = 10", "50 Abe 10 (6) = 10", "53 Di (5) 8 = 8", "51 Bo 8 (5) = 8"}};
  // Abe's ten seconds (131.00) put it behind Bo in heat 1: Bo 10, Abe 8. Bo and Cy 10 each,
  // a win apiece, Cy's third beating Bo's fourth; Abe and Di 8 each, Abe's third beating
  // Di's fourth. Combined: Cy 4, Abe and Bo 5 (Abe's 40.00 beats Bo's 40.60), Di 6.
  const Case timeAdded{
      "+10 s",
      std::string(kHeader) + "1 10:32:05 penalty 1 +10 Unsafe release\n",
      "",
      {},
      {"51 Bo", "50 Abe", "52 Cy", "53 Di"},
      {"52 Cy", "53 Di", "50 Abe", "51 Bo"},
      "  2  50 Abe      Senior         2     3    40.00  +10 s\n",
      {"53 Di", "52 Cy", "50 Abe", "51 Bo"},
      {"52 Cy", "50 Abe", "51 Bo", "53 Di"},
      {"52 Cy (6) 10 = 10", "51 Bo 10 (5) = 10", "50 Abe 8 (6) = 8", "53 Di (5) 8 = 8"}};
  // Cy's lap off in heat 2 puts it last there: Di 10, Abe 8, Bo 6, Cy 5. Abe and Di 10
  // each, a win apiece, Abe's second beating Di's fourth. Combined: Abe 3, Bo and Di 5
  // (Di's 40.20 beats Bo's 40.60), Cy 7.
  const Case lapOff{
      "-1 lap",
      "",
      std::string(kHeader) + "1 11:40:00 penalty 3 -1 Short cut at the hairpin\n",
      {},
      {"50 Abe", "51 Bo", "52 Cy", "53 Di"},
      {"53 Di", "50 Abe", "51 Bo", "52 Cy"},
      "  4  52 Cy       Senior         4     2    39.90  -1 lap\n",
      {"53 Di", "52 Cy", "51 Bo", "50 Abe"},
      {"50 Abe", "53 Di", "51 Bo", "52 Cy"},
      {"50 Abe 10 (8) = 10", "53 Di (5) 10 = 10", "51 Bo 8 (6) = 8", "52 Cy 6 (5) = 6"}};
  // Abe out of heat 1: Bo 10, Cy 8, Di 6. Abe cannot drop the heat it was disqualified from,
  // so it drops its 6 of heat 2 and has nothing. Bo and Cy 10 each, a win apiece, Cy's
  // second beating Bo's fourth. Heat 2's grid has Abe behind the three classified; in the
  // combined sum heat 1 counts as fifth for it: Abe 8, Bo and Di 5 (Di's 40.20 first), Cy 3.
  const Case disqualified{
      "dsq",
      std::string(kHeader) + "1 10:32:05 penalty 1 dsq Dangerous driving\n",
      "",
      {},
      {"51 Bo", "52 Cy", "53 Di", "50 Abe"},
      {"52 Cy", "53 Di", "50 Abe", "51 Bo"},
      "  -  50 Abe      Senior         -     3    40.00  disqualified\n",
      {"53 Di", "52 Cy", "51 Bo", "50 Abe"},
      {"52 Cy", "53 Di", "51 Bo", "50 Abe"},
      {"52 Cy (8) 10 = 10", "51 Bo 10 (5) = 10", "53 Di (6) 8 = 8", "50 Abe DQ (6) = 0"}};
  // The programme's own disqualification is the same as race control's.
  Case programmeDisqualifies = disqualified;
  programmeDisqualifies.name = "dsq in the programme";
  programmeDisqualifies.heatOneDecisions.clear();
  programmeDisqualifies.programmeDisqualifies = {"50 Abe"};
  // A penalty taken back, and a disqualification taken back, change nothing.
  Case withdrawn = undecided;
  withdrawn.name = "withdrawn";
  withdrawn.heatOneDecisions = std::string(kHeader) +
                               "1 10:32:05 penalty 1 +10 Unsafe release\n"
                               "2 10:33:00 penalty 1 dsq\n"
                               "3 10:40:00 withdraw 1\n"
                               "4 10:41:00 withdraw 2\n";
  // A stop-and-go is served in the pit lane, not in the classification.
  Case stopGo = undecided;
  stopGo.name = "stop-go";
  stopGo.heatOneDecisions = std::string(kHeader) + "1 10:32:05 penalty 1 stop-go\n";

  for (const Case& c :
       {undecided, timeAdded, lapOff, disqualified, programmeDisqualifies, withdrawn, stopGo}) {
    SCOPED_TRACE(c.name);
    JournalledDay day;
    day.time("heat1.txt", "Heat 1", laps(3), heat(40.0, 41.0, 45.0, 46.0));
    day.time("heat2.txt", "Heat 2", laps(3), heat(40.4, 40.6, 39.9, 40.2));
    if (!c.heatOneDecisions.empty())
      day.files.files["day/heat1.decisions.txt"] = c.heatOneDecisions;
    if (!c.heatTwoDecisions.empty())
      day.files.files["day/heat2.decisions.txt"] = c.heatTwoDecisions;
    Programme programme = fourSeniors();
    programme.runs[0].disqualified = c.programmeDisqualifies;

    const Day read = readDay(day.files, "day", programme);
    EXPECT_TRUE(read.notes.empty()) << read.notes.front();
    ASSERT_EQ(read.results.size(), 2u);
    EXPECT_EQ(order(read.results[0]), c.heatOne);
    EXPECT_EQ(order(read.results[1]), c.heatTwo);
    const std::string text = dayText(programme, read);
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    EXPECT_EQ(runGrid(programme, programme.runs[1], {read.results[0]}), c.heatTwoGrid);
    EXPECT_EQ(runGrid(programme, programme.runs[2], read.results), c.finalGrid);
    const ClassPoints points =
        classPoints(programme.points, "Senior", scoringRounds(programme, "Senior", read.results),
                    classEntrants(programme.classes[0], read.results));
    std::vector<std::string> rows;
    for (const PointsRow& row : points.rows) rows.push_back(rowText(row));
    EXPECT_EQ(rows, c.points);
  }
}

// A decisions file that cannot be read keeps its run out of the day, and the secretary is
// told why; the run counts again once the file reads.
TEST(MeetingDecisions, AnUnreadableDecisionsFileIsANoteAndItsRunWaits) {
  JournalledDay day;
  day.time("heat1.txt", "Heat 1", laps(3), heat(40.0, 41.0, 45.0, 46.0));
  day.time("heat2.txt", "Heat 2", laps(3), heat(40.4, 40.6, 39.9, 40.2));
  day.files.files["day/heat1.decisions.txt"] = std::string(kHeader) + "1 10:32:05 penalty 9 +10\n";
  const Programme programme = fourSeniors();

  Day read = readDay(day.files, "day", programme);
  ASSERT_EQ(read.results.size(), 1u);
  EXPECT_EQ(read.results[0].run, "Heat 2");
  ASSERT_EQ(read.notes.size(), 1u);
  EXPECT_EQ(read.notes[0].rfind("day/heat1.decisions.txt:2: ", 0), 0u) << read.notes[0];
  EXPECT_NE(
      read.notes[0].find("; Heat 1 is not counted until race control's decisions can be read"),
      std::string::npos)
      << read.notes[0];
  // Heat 2 alone: its grid counts heat 1 as a run nobody took part in.
  EXPECT_EQ(runGrid(programme, programme.runs[2], read.results),
            (Grid{"52 Cy", "53 Di", "50 Abe", "51 Bo"}));

  day.files.files["day/heat1.decisions.txt"] = std::string(kHeader) + "1 10:32:05 penalty 1 +10\n";
  read = readDay(day.files, "day", programme);
  EXPECT_TRUE(read.notes.empty()) << read.notes.front();
  ASSERT_EQ(read.results.size(), 2u);
  EXPECT_EQ(order(read.results[0]),
            (std::vector<std::string>{"51 Bo", "50 Abe", "52 Cy", "53 Di"}));
}

}  // namespace
}  // namespace korvelin::meeting
