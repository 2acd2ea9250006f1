// The day read from real journals, written by the journal's own writer as the timer writes
// them, each run timed through the run model's operations.
#include "meeting/day.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meeting/grid.hpp"
#include "run/run.hpp"
#include "support/journalled_day.hpp"

namespace korvelin::meeting {
namespace {

using korvelin::testing::Entry;
using korvelin::testing::JournalledDay;

run::Session laps(int n) { return {run::SessionKind::kLapRace, 0, n}; }

// Eight Seniors, two heats and a final; in the second heat 57 is absent and race control
// disqualifies 50.
Programme seniorDay() {
  Programme programme;
  programme.meeting = "Club day";
  programme.classes = {RaceClass{"Senior", {}, NumberRange{50, 99}}};
  programme.runs = {
      {"Heat 1", RunKind::kHeat, laps(3), {"Senior"}, {}, {}},
      {"Heat 2", RunKind::kHeat, laps(3), {"Senior"}, {GridKind::kInvertedTop, 8, {"Heat 1"}},
       {"50 Abe"}},
      {"Final", RunKind::kFinal, laps(3), {"Senior"},
       {GridKind::kCombinedPositions, 0, {"Heat 1", "Heat 2"}}, {}},
  };
  programme.points = {{25, 23, 22, 21, 20, 19, 18, 17}, 1, TieBreak::kCountBack};
  return programme;
}

const char* const kSeniors[] = {"50 Abe", "51 Bo", "52 Cy", "53 Di",
                                "54 Ed", "55 Flo", "56 Gus", "57 Hal"};

// Heat 1: 50 to 57 in their order, every lap the same, half a second apart car to car.
std::vector<Entry> heatOne() {
  std::vector<Entry> cars;
  for (int i = 0; i < 8; ++i) cars.push_back({kSeniors[i], std::vector<double>(3, 40.0 + 0.5 * i)});
  return cars;
}

// Heat 2: 51, 50, 53, 52, 55, 54, 56 on the road, a tenth apart; 57 not on track.
std::vector<Entry> heatTwo() {
  const double lap[] = {40.1, 40.0, 40.3, 40.2, 40.5, 40.4, 40.6};
  std::vector<Entry> cars;
  for (int i = 0; i < 7; ++i) cars.push_back({kSeniors[i], std::vector<double>(3, lap[i])});
  cars.push_back({kSeniors[7], {}});
  return cars;
}

TEST(MeetingDay, GridsAndPointsFromTheDaysJournals) {
  JournalledDay day;
  day.time("heat1.txt", "Heat 1", laps(3), heatOne());
  const Programme programme = seniorDay();

  // After the first heat: the second's grid is its first eight inverted.
  Day read = readDay(day.files, "day", programme);
  ASSERT_EQ(read.results.size(), 1u);
  EXPECT_EQ(nextRun(programme, read), &programme.runs[1]);
  EXPECT_EQ(runGrid(programme, programme.runs[1], read.results),
            (Grid{"57 Hal", "56 Gus", "55 Flo", "54 Ed", "53 Di", "52 Cy", "51 Bo", "50 Abe"}));

  day.time("heat2.txt", "Heat 2", laps(3), heatTwo());
  read = readDay(day.files, "day", programme);
  ASSERT_EQ(read.results.size(), 2u);
  EXPECT_TRUE(read.notes.empty()) << read.notes.front();
  // Class positions: Heat 1 50..57 1..8; Heat 2 51 1, 53 2, 52 3, 55 4, 54 5, 56 6, and 50
  // (disqualified) and 57 (absent) one behind the eight entrants, 9. Sums: 51 3, 52 and 53 6
  // (53's 40.20 beats 52's 40.30), 50, 54 and 55 10 (40.00, 40.40, 40.50; 50's best of the
  // heat it was disqualified from counts for nothing), 56 13, 57 17.
  EXPECT_EQ(runGrid(programme, programme.runs[2], read.results),
            (Grid{"51 Bo", "53 Di", "52 Cy", "50 Abe", "55 Flo", "54 Ed", "56 Gus", "57 Hal"}));

  const std::string expected =
      "Club day\n"
      "\n"
      "Heat 1 (heat, 3 laps; heat1.txt)\n"
      "Pos  Competitor  Class   In class  Laps     Best\n"
      "  1  50 Abe      Senior         1     3    40.00\n"
      "  2  51 Bo       Senior         2     3    40.50\n"
      "  3  52 Cy       Senior         3     3    41.00\n"
      "  4  53 Di       Senior         4     3    41.50\n"
      "  5  54 Ed       Senior         5     3    42.00\n"
      "  6  55 Flo      Senior         6     3    42.50\n"
      "  7  56 Gus      Senior         7     3    43.00\n"
      "  8  57 Hal      Senior         8     3    43.50\n"
      "Winner, Senior: 50 Abe\n"
      "\n"
      "Heat 2 (heat, 3 laps; heat2.txt)\n"
      "Pos  Competitor  Class   In class  Laps     Best\n"
      "  1  51 Bo       Senior         1     3    40.00\n"
      "  2  53 Di       Senior         2     3    40.20\n"
      "  3  52 Cy       Senior         3     3    40.30\n"
      "  4  55 Flo      Senior         4     3    40.40\n"
      "  5  54 Ed       Senior         5     3    40.50\n"
      "  6  56 Gus      Senior         6     3    40.60\n"
      "  -  50 Abe      Senior         -     3    40.10  disqualified\n"
      "  -  57 Hal      Senior         -     -        -  absent\n"
      "Winner, Senior: 51 Bo\n"
      "\n"
      "Next: Final, grid by combined positions in Heat 1, Heat 2, the best lap breaking a tie\n"
      "  1  51 Bo\n"
      "  2  53 Di\n"
      "  3  52 Cy\n"
      "  4  50 Abe\n"
      "  5  55 Flo\n"
      "  6  54 Ed\n"
      "  7  56 Gus\n"
      "  8  57 Hal\n"
      "\n"
      "Senior: points after Heat 1\n"
      "Pos  Competitor     1  Total\n"
      "  1  50 Abe        25     25\n"
      "  2  51 Bo         23     23\n"
      "  3  52 Cy         22     22\n"
      "  4  53 Di         21     21\n"
      "  5  54 Ed         20     20\n"
      "  6  55 Flo        19     19\n"
      "  7  56 Gus        18     18\n"
      "  8  57 Hal        17     17\n"
      "  1  Heat 1\n"
      "\n"
      // One round of two dropped: 50 cannot drop the heat it was disqualified from, so it
      // drops its win; 57 drops its absence.
      "Senior: points after Heat 2\n"
      "Pos  Competitor     1     2  Total\n"
      "  1  51 Bo       (23)    25     25\n"
      "  2  53 Di       (21)    23     23\n"
      "  3  52 Cy       (22)    22     22\n"
      "  4  55 Flo      (19)    21     21\n"
      "  5  54 Ed       (20)    20     20\n"
      "  6  56 Gus      (18)    19     19\n"
      "  7  57 Hal        17   (-)     17\n"
      "  8  50 Abe      (25)    DQ      0\n"
      "  1  Heat 1\n"
      "  2  Heat 2\n"
      "\n";
  EXPECT_EQ(dayText(programme, read), expected);
}

// Two classes on track at once, each with its own place, winner, grid and points; the
// folder's other files each with what the secretary is told of them.
TEST(MeetingDay, TwoClassesInOneRunAndTheFilesBesideThem) {
  Programme programme;
  programme.classes = {RaceClass{"Junior", {}, NumberRange{1, 49}},
                       RaceClass{"Senior", {}, NumberRange{50, 99}}};
  programme.runs = {
      {"Heat A", RunKind::kHeat, laps(2), {"Senior", "Junior"}, {}, {}},
      {"Heat B", RunKind::kHeat, laps(2), {"Senior", "Junior"},
       {GridKind::kInvertedTop, 2, {"Heat A"}}, {}},
  };
  programme.points = {{10, 8, 6}, 0, TieBreak::kCountBack};

  JournalledDay day;
  // No note: the file's name names the run. 7 stops after a lap and takes no flag; Guest is
  // of no class; 9 is named but never on track.
  day.time("Heat A.txt", "", laps(2),
           {{"55 Bell", {30.0, 30.0}},
            {"5 Ash", {30.5, 30.5}},
            {"60 Dunn", {31.0, 31.0}},
            {"7 Cole", {31.5}},
            {"Guest", {32.0, 32.0}},
            {"9 Eve", {}}});
  day.time("heat-b.txt", "Heat B", laps(2), {{"55 Bell", {30.0, 30.0}}}, /*finished=*/false);
  day.time("z.txt", "Heat Z", laps(2), {{"55 Bell", {30.0, 30.0}}});
  day.files.files["day/notes.txt"] = "Bring the spare transponder.\n";

  const Day read = readDay(day.files, "day", programme);
  ASSERT_EQ(read.results.size(), 1u);
  const RunResult& heat = read.results.front();
  EXPECT_EQ(heat.winner("Senior"), "55 Bell");
  EXPECT_EQ(heat.winner("Junior"), "5 Ash");
  // Senior first, as the run lists its classes; within each, the first two inverted, then
  // the not classified, then the absent.
  EXPECT_EQ(runGrid(programme, programme.runs[1], read.results),
            (Grid{"60 Dunn", "55 Bell", "5 Ash", "7 Cole", "9 Eve"}));

  const std::string expected =
      "Heat A (heat, 2 laps; Heat A.txt)\n"
      "Pos  Competitor  Class   In class  Laps     Best\n"
      "  1  55 Bell     Senior         1     2    30.00\n"
      "  2  5 Ash       Junior         1     2    30.50\n"
      "  3  60 Dunn     Senior         2     2    31.00\n"
      "  4  7 Cole      Junior         2     1    31.50  not classified\n"
      "  -  9 Eve       Junior         -     -        -  absent\n"
      "Winner, Senior: 55 Bell\n"
      "Winner, Junior: 5 Ash\n"
      "\n"
      "Next: Heat B, grid by the first 2 of Heat A inverted\n"
      "  1  60 Dunn\n"
      "  2  55 Bell\n"
      "  3  5 Ash\n"
      "  4  7 Cole\n"
      "  5  9 Eve\n"
      "\n"
      // 7 and 9 level on nothing: 7 took a place in the heat, 9 none.
      "Junior: points after Heat A\n"
      "Pos  Competitor     1  Total\n"
      "  1  5 Ash         10     10\n"
      "  2  7 Cole         0      0\n"
      "  3  9 Eve          -      0\n"
      "  1  Heat A\n"
      "\n"
      "Senior: points after Heat A\n"
      "Pos  Competitor     1  Total\n"
      "  1  55 Bell       10     10\n"
      "  2  60 Dunn        8      8\n"
      "  1  Heat A\n"
      "\n"
      "Note: heat-b.txt: Heat B is under way, not counted yet\n"
      "Note: z.txt: no run of the day is named \"Heat Z\"\n"
      "Note: Heat A.txt: Guest is of no class of Heat A, or a second car of that name, and is "
      "left out\n";
  EXPECT_EQ(dayText(programme, read), expected);
}

}  // namespace
}  // namespace korvelin::meeting
