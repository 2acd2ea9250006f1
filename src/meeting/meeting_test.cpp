// The day's procedures, each against a grid or a points table worked out by hand: results
// written out as a club's results secretary has them, one run at a time.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decisions/decisions.hpp"
#include "meeting/grid.hpp"
#include "meeting/points.hpp"
#include "meeting/programme.hpp"
#include "meeting/results.hpp"
#include "run/run.hpp"
#include "standings/classification.hpp"
#include "standings/standings.hpp"

namespace korvelin::meeting {
namespace {

// One line of a run as the secretary writes it: who, how it came out, its best lap.
struct Line {
  std::string competitor;
  Status status = Status::kFinished;
  // Lines that give no lap share 45.00, so a case writes out laps just where a lap decides
  // something. In the three-heat points cases A's given lap is 45.10, but its default 45.00 from
  // the other heats is its best.
  run::Hundredths best = 4500;
};

// A run of the class "Senior", its cars in the order they crossed the line.
RunResult seniorRun(const std::string& name, const std::vector<Line>& lines) {
  // Builds a run from lines written in crossing order. Each car that is not absent gets the same
  // ten laps, so the order of the lines and the statuses are what set the cars apart. A
  // disqualified car keeps its laps and its best lap, which lets a case check that the lap is
  // ignored.
  RunResult result{name, {}};
  for (const Line& line : lines) {
    CarResult car;
    car.competitor = line.competitor;
    car.raceClass = "Senior";
    car.status = line.status;
    car.laps = line.status == Status::kAbsent ? 0 : 10;
    // An absent car gets 0, which the points code reads as no lap at all; the default 45.00 would
    // let a car that never ran win a tie on best lap.
    car.best = line.status == Status::kAbsent ? 0 : line.best;
    result.cars.push_back(car);
  }
  // Places are set once the whole field is in, because a car's place depends on the others: with B
  // disqualified at the head of a heat, A behind it must come out first and score 25.
  placeResults(result);
  return result;
}

constexpr Status kNc = Status::kNotClassified;
constexpr Status kAbsent = Status::kAbsent;
constexpr Status kDq = Status::kDisqualified;

// The order matters as well as the names: it is the entry order that settles what no result can,
// and its length of ten makes a missed run count as place eleven in a combined sum.
const std::vector<std::string> kTen = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};

// Builds a day whose one class lists its cars by name and whose last run, the Final, carries the
// rule under test. The earlier runs have no grid rule, and their names must match those a rule
// reads and those given to seniorRun, since runs are found by name.
Programme seniorDay(GridRule finalGrid, PointsTable points = {{25, 23, 22, 21, 20, 19}, 1}) {
  Programme programme;
  programme.meeting = "Club day";
  programme.classes = {RaceClass{"Senior", kTen, std::nullopt}};
  programme.runs = {
      {"Qualifying 1", RunKind::kQualifying, {}, {"Senior"}, {}, {}},
      {"Qualifying 2", RunKind::kQualifying, {}, {"Senior"}, {}, {}},
      {"Heat 1", RunKind::kHeat, {run::SessionKind::kLapRace, 0, 10}, {"Senior"}, {}, {}},
      {"Heat 2", RunKind::kHeat, {run::SessionKind::kLapRace, 0, 10}, {"Senior"}, {}, {}},
      {"Heat 3", RunKind::kHeat, {run::SessionKind::kLapRace, 0, 10}, {"Senior"}, {}, {}},
      {"Final", RunKind::kFinal, {run::SessionKind::kLapRace, 0, 15}, {"Senior"}, finalGrid, {}},
  };
  programme.points = points;
  return programme;
}

// One rule, the results held before the final and the grid they must give; the text in what is
// printed on a failure to tell the cases apart.
struct GridCase {
  const char* what;
  GridRule rule;
  std::vector<RunResult> before;
  Grid expected;
};

TEST(MeetingGrid, EachRuleGivesTheGridWorkedOutByHand) {
  const std::vector<Line> heatOfTen = {{"A"}, {"B"}, {"C"}, {"D"}, {"E"},
                                       {"F"}, {"G"}, {"H"}, {"I"}, {"J"}};
  const std::vector<GridCase> cases = {
      {"inverted top 8: the first eight reversed, the other two behind in order",
       {GridKind::kInvertedTop, 8, {"Heat 1"}},
       {seniorRun("Heat 1", heatOfTen)},
       {"H", "G", "F", "E", "D", "C", "B", "A", "I", "J"}},
      {"inverted top 8: a car not classified is not inverted onto pole, an absent one is last",
       {GridKind::kInvertedTop, 8, {"Heat 1"}},
       {seniorRun("Heat 1", {{"A"}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G"}, {"H", kNc},
                             {"I", kNc}, {"J", kAbsent}})},
       {"G", "F", "E", "D", "C", "B", "A", "H", "I", "J"}},
      {"inverted top 8: a car disqualified goes behind every car that took part",
       {GridKind::kInvertedTop, 8, {"Heat 1"}},
       {seniorRun("Heat 1", {{"A", kDq}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G"}, {"H"}, {"I"},
                             {"J"}})},
       {"I", "H", "G", "F", "E", "D", "C", "B", "J", "A"}},
      {"combined positions: level sums parted by the better best lap; a heat missed counts as "
       "one behind the last entrant",
       {GridKind::kCombinedPositions, 0, {"Heat 1", "Heat 2"}},
       {seniorRun("Heat 1", {{"A", Status::kFinished, 4510}, {"B", Status::kFinished, 4505},
                             {"C", Status::kFinished, 4600}, {"D", Status::kFinished, 4590},
                             {"E", Status::kFinished, 4400}, {"F", kAbsent}, {"G", kAbsent},
                             {"H", kAbsent}, {"I", kAbsent}, {"J", kAbsent}}),
        seniorRun("Heat 2", {{"B", Status::kFinished, 4520}, {"A", Status::kFinished, 4515},
                             {"D", Status::kFinished, 4595}, {"C", Status::kFinished, 4599},
                             {"E", kAbsent}, {"F"}, {"G"}, {"H"}, {"I"}, {"J"}})},
       // Sums: A 1+2, B 2+1, C 3+4, D 4+3, E 5+11 and F 11+5 (E's 44.00 ahead), G to J
       // 11+6..9.
       {"B", "A", "D", "C", "E", "F", "G", "H", "I", "J"}},
      {"best lap over two qualifying runs: an equal lap goes to the one set in the earlier run",
       {GridKind::kBestLap, 0, {"Qualifying 1", "Qualifying 2"}},
       {seniorRun("Qualifying 1", {{"A", Status::kFinished, 4600}, {"B", Status::kFinished, 4550},
                                   {"C", Status::kFinished, 4700}, {"D", kAbsent}}),
        seniorRun("Qualifying 2", {{"C", Status::kFinished, 4550}, {"A", Status::kFinished, 4500},
                                   {"B", Status::kFinished, 4580}, {"D", kDq, 4400}})},
       // A 45.00; B 45.50 in the first run, C 45.50 only in the second; D set no lap that
       // counts, and the entrants never seen are behind in entry order.
       {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}},
  };
  for (const GridCase& c : cases) {
    const Programme programme = seniorDay(c.rule);
    // The final is the last run of the day, so back() is the run that holds the rule. Results are
    // given just for the runs the rule names.
    EXPECT_EQ(runGrid(programme, programme.runs.back(), c.before), c.expected) << c.what;
  }
}

// One row of an expected points table: place, competitor, each round's text, total.
struct Row {
  int position;
  std::string competitor;
  std::vector<std::string> rounds;  // points; "(n)" dropped, "-" absent, "DQ"
  int total;
};

// Turns a points table into rows that read like a written one, so that an expected table can be
// typed as text and a dropped or missed round shows at a glance.
std::vector<Row> rowsOf(const ClassPoints& points) {
  std::vector<Row> rows;
  for (const PointsRow& row : points.rows) {
    Row out{row.position, row.competitor, {}, row.total};
    for (const Round& round : row.rounds) {
      // Absence and disqualification are told from a plain zero, since all three score nothing. A
      // round not classified shows its points, 0.
      const std::string text = round.status == kAbsent ? "-"
                               : round.status == kDq   ? "DQ"
                                                       : std::to_string(round.points);
      // The brackets go round the finished text, so a missed round that is dropped reads "(-)" and
      // one that is kept reads "-".
      out.rounds.push_back(round.dropped ? "(" + text + ")" : text);
    }
    rows.push_back(std::move(out));
  }
  return rows;
}

// EXPECT_EQ on two vectors of rows compares them element by element through this operator.
bool operator==(const Row& a, const Row& b) {
  return a.position == b.position && a.competitor == b.competitor && a.rounds == b.rounds &&
         a.total == b.total;
}

// GoogleTest finds this function by its name and argument type and uses it to print a row when a
// comparison fails; without it the row would appear as raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.position << " " << row.competitor << " [";
  for (const std::string& r : row.rounds) *out << r << " ";
  *out << "] " << row.total;
}

struct PointsCase {
  const char* what;
  PointsTable table;
  std::vector<RunResult> heats;
  std::vector<std::string> entrants;
  std::vector<Row> expected;
};

TEST(MeetingPoints, EachTableIsTheOneWorkedOutByHand) {
  // Both tables have the same points and drop one round, so the same three heats can be ranked
  // twice with the tie break as the sole difference.
  const PointsTable countBack{{25, 23, 22, 21}, 1, TieBreak::kCountBack};
  const PointsTable bestLap{{25, 23, 22, 21}, 1, TieBreak::kBestLap};
  const std::vector<RunResult> threeHeats = {
      seniorRun("Heat 1", {{"A", Status::kFinished, 4510}, {"B"}, {"C"}}),
      seniorRun("Heat 2", {{"B", Status::kFinished, 4490}, {"A"}, {"C"}}),
      seniorRun("Heat 3", {{"C"}, {"A"}, {"B"}}),
  };
  // In the first case A scores 25, 23 and 23 and drops the earlier 23, for 48; B scores 23, 25 and
  // 22 and drops the 22, also for 48. Each has one win, but A has two second places to B's one,
  // because count-back reads dropped rounds too. In the disqualification case B may not drop the
  // DQ, so its 23 goes and 25 is left. In the last case nothing is dropped: A and B are level on
  // 18 with a win and a second each, and B won the later heat.
  const std::vector<PointsCase> cases = {
      {"the worst round dropped; A and B level on 48, A ahead on count-back (two seconds to "
       "one)",
       countBack,
       threeHeats,
       {"A", "B", "C"},
       {{1, "A", {"25", "(23)", "23"}, 48},
        {2, "B", {"23", "25", "(22)"}, 48},
        {3, "C", {"(22)", "22", "25"}, 47}}},
      {"the same heats by best lap: B's 44.90 beats A's 45.00",
       bestLap,
       threeHeats,
       {"A", "B", "C"},
       {{1, "B", {"23", "25", "(22)"}, 48},
        {2, "A", {"25", "(23)", "23"}, 48},
        {3, "C", {"(22)", "22", "25"}, 47}}},
      {"a heat missed scores nothing and is the round dropped",
       countBack,
       {seniorRun("Heat 1", {{"A"}, {"B"}, {"C"}}),
        seniorRun("Heat 2", {{"B"}, {"C"}, {"A", kAbsent}}),
        seniorRun("Heat 3", {{"A"}, {"B"}, {"C"}})},
       {"A", "B", "C"},
       {{1, "A", {"25", "(-)", "25"}, 50},
        {2, "B", {"(23)", "25", "23"}, 48},
        {3, "C", {"(22)", "23", "22"}, 45}}},
      {"a disqualification scores nothing, closes the field up and is never dropped",
       countBack,
       {seniorRun("Heat 1", {{"A"}, {"B"}, {"C"}}),
        seniorRun("Heat 2", {{"B", kDq}, {"A"}, {"C"}}),
        seniorRun("Heat 3", {{"B"}, {"A"}, {"C"}})},
       {"A", "B", "C"},
       {{1, "A", {"25", "25", "(23)"}, 50},
        {2, "C", {"(22)", "23", "22"}, 45},
        {3, "B", {"(23)", "DQ", "25"}, 25}}},
      {"after two heats one is dropped: A and B level on 25 and on wins, B ahead on seconds; "
       "an entrant never on track is last with nothing",
       countBack,
       {seniorRun("Heat 1", {{"A"}, {"B"}, {"C"}}),
        seniorRun("Heat 2", {{"B"}, {"C"}, {"A", kAbsent}})},
       {"A", "B", "C", "D"},
       {{1, "B", {"(23)", "25"}, 25},
        {2, "A", {"25", "(-)"}, 25},
        {3, "C", {"(22)", "23"}, 23},
        {4, "D", {"(-)", "-"}, 0}}},
      {"level on points and count-back, the latest round parts them; level on everything, the "
       "place is shared, in entry order",
       PointsTable{{10, 8}, 0, TieBreak::kCountBack},
       {seniorRun("Heat 1", {{"A"}, {"B"}}), seniorRun("Heat 2", {{"B"}, {"A"}})},
       {"A", "B", "Y", "X"},
       {{1, "B", {"8", "10"}, 18},
        {2, "A", {"10", "8"}, 18},
        {3, "Y", {"-", "-"}, 0},
        {3, "X", {"-", "-"}, 0}}},
  };
  for (const PointsCase& c : cases) {
    std::vector<const RunResult*> rounds;
    // The pointers lead into the case's own heats, which outlive the call; taking the heats by
    // value in this loop would leave them dangling.
    for (const RunResult& heat : c.heats) rounds.push_back(&heat);
    std::vector<Row> rows = rowsOf(classPoints(c.table, "Senior", rounds, c.entrants));
    EXPECT_EQ(rows, c.expected) << c.what;
  }
}

// A run of two classes timed through the run model: Juniors numbered below 50, Seniors from
// 50, over two laps.
TEST(MeetingClassPlaces, EachCarHasItsPlaceOverallAndInItsClass) {
  run::RunModel model;
  model.chooseSession({run::SessionKind::kLapRace, 0, 2});
  const std::array<const char*, 4> names = {"5 Ash", "55 Bell", "7 Cole", "60 Dunn"};
  // Cars are numbered from 1 and the arrays from 0, so car 1 is names[0], "5 Ash". The class list
  // further down follows the same shift.
  for (int car = 1; car <= 4; ++car) model.changeIdentifier(car, names[car - 1]);
  model.start(36000);
  // Crossings: every car starts its lap, then the laps in this order: 55, 5, 60, 7 on lap 1;
  // 55 takes the flag, 60 and 5 follow; 7 is still on its lap when F10 ends the run.
  for (int car = 1; car <= 4; ++car) model.press(car, 36001.0f + car);
  const std::vector<std::pair<int, float>> laps = {
      {2, 36050}, {1, 36051}, {4, 36052}, {3, 36053}, {2, 36100}, {4, 36101}, {1, 36102}};
  for (const auto& [car, clock] : laps) model.press(car, clock);
  // Indexed by car number less one: cars 1 and 3 are Juniors, cars 2 and 4 Seniors. The remaining
  // elements stay empty.
  const std::array<std::string, run::kCars> classOf = {"Junior", "Senior", "Junior", "Senior"};

  const standings::Classification classification = standings::classify(model);
  ClassPlaces places = classPlaces(classification, classOf);
  struct Expected {
    int car, position;
    std::string raceClass;
    int classPosition;
  };
  // Each row is car, overall place, class and class place. Car 1 is third overall but first
  // Junior, since both cars ahead of it are Seniors.
  const std::vector<Expected> expected = {
      {2, 1, "Senior", 1}, {4, 2, "Senior", 2}, {1, 3, "Junior", 1}, {3, 4, "Junior", 2}};
  // An assertion rather than an expectation, as the loop below indexes both lists by the same
  // count.
  ASSERT_EQ(places.places.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(places.places[i].car, expected[i].car) << i;
    EXPECT_EQ(places.places[i].position, expected[i].position) << i;
    EXPECT_EQ(places.places[i].raceClass, expected[i].raceClass) << i;
    EXPECT_EQ(places.places[i].classPosition, expected[i].classPosition) << i;
  }
  EXPECT_EQ(places.winner("Senior"), 2);
  EXPECT_EQ(places.winner("Junior"), 1);

  // Race control disqualifies 55 and takes a lap off 5: 60 wins the Seniors; 7, on one lap
  // as 5 now is and across the line before it, is the Juniors' first but still on its lap,
  // so they have no winner yet. The run's own standings, with the same classes in its
  // entries, place every car alike.
  decisions::Decisions decided;
  decisions::DecisionsError bad;
  ASSERT_TRUE(
      decisions::readDecisions("korvelin-decisions 1\n"
                               "1 10:00:00 penalty 2 dsq\n"
                               "2 10:00:00 penalty 1 -1\n",
                               &decided, &bad))
      << bad.message;
  // The same model is classified again with the decisions added; the crossings themselves are
  // unchanged.
  places = classPlaces(standings::classify(model, decided), classOf);
  std::array<run::Entry, run::kCars> entries{};
  for (std::size_t i = 0; i < 4; ++i) entries[i].carClass = classOf[i];
  // The classes go into a copy, so the original model, used again below, keeps no entries.
  run::RunModel entered = model;
  entered.chooseEvent("", entries, {});
  const standings::Standings standing = standings::computeStandings(entered, decided);
  // Pairs of car and class place, in overall order. With its lap taken off, car 1 is level with
  // car 3 on one lap, but car 3 crossed at 36053 and car 1 last at 36102. Car 2, disqualified,
  // goes last yet still has a class place, behind car 4.
  const std::vector<std::pair<int, int>> classPositions = {{4, 1}, {3, 1}, {1, 2}, {2, 2}};
  ASSERT_EQ(places.places.size(), classPositions.size());
  ASSERT_EQ(standing.cars.size(), classPositions.size());
  for (std::size_t i = 0; i < classPositions.size(); ++i) {
    EXPECT_EQ(places.places[i].car, classPositions[i].first) << i;
    EXPECT_EQ(places.places[i].classPosition, classPositions[i].second) << i;
    EXPECT_EQ(standing.cars[i].car, classPositions[i].first) << i;
    EXPECT_EQ(standing.cars[i].classPosition, classPositions[i].second) << i;
  }
  EXPECT_EQ(places.winner("Senior"), 4);
  // Car 0 stands for no winner: leading the class is not enough while the car is still on its lap.
  EXPECT_EQ(places.winner("Junior"), 0);
  EXPECT_EQ(standings::classNamed(standing, "Senior")->winner, 4);
  EXPECT_EQ(standings::classNamed(standing, "Junior")->winner, 0);

  // Before car 5 crosses after the flag, the Juniors have no winner yet.
  run::RunModel early = model;
  early.withdraw(1);
  // No decisions are passed here, so car 2 leads the Seniors again.
  places = classPlaces(standings::classify(early), classOf);
  EXPECT_EQ(places.winner("Senior"), 2);
  EXPECT_EQ(places.winner("Junior"), 0);

  // The programme's classes by number range place the same run's results: car 7 did not
  // take the flag, and is placed behind as not classified.
  Programme programme;
  // The ranges must give the same split as classOf: 5 and 7 fall in 1 to 49, 55 and 60 in 50 to
  // 99.
  programme.classes = {RaceClass{"Junior", {}, NumberRange{1, 49}},
                       RaceClass{"Senior", {}, NumberRange{50, 99}}};
  programme.runs = {{"Heat 1", RunKind::kHeat, {run::SessionKind::kLapRace, 0, 2},
                     {"Senior", "Junior"}, {}, {}}};
  // The run is ended before its result is read, which settles car 3, still on its lap until now,
  // as not classified.
  model.finish(36110);
  const RunResult result = runResult(model, programme, programme.runs[0]);
  ASSERT_EQ(result.cars.size(), 4u);
  EXPECT_EQ(result.cars[3].competitor, "7 Cole");
  EXPECT_EQ(result.cars[3].status, kNc);
  // A car not classified still takes a class place, here second of the two Juniors.
  EXPECT_EQ(result.cars[3].classPosition, 2);
  EXPECT_EQ(result.winner("Junior"), "5 Ash");
  EXPECT_EQ(result.winner("Senior"), "55 Bell");
}

TEST(MeetingProgramme, AClassTakesItsCarsByNameNumberOrRange) {
  // One entry is a full name and the other a bare number, because the two are matched differently.
  const RaceClass named{"Cadet", {"Kart 14", "3"}, std::nullopt};
  const RaceClass ranged{"Senior", {}, NumberRange{50, 99}};
  struct Case {
    // Held by reference, so both classes are declared before the list and outlive it.
    const RaceClass& raceClass;
    const char* competitor;
    bool takes;
  };
  // "14 Kart" is refused although its number is 14: the entry "Kart 14" is not all digits, so it
  // matches by its exact name alone. "3" takes "3 Lee" but not "33 Lee", as whole numbers are
  // compared, not leading digits. 50 and 99 check that both ends of the range belong to it.
  for (const Case& c : std::vector<Case>{{named, "Kart 14", true},
                                         {named, "14 Kart", false},
                                         {named, "3 Lee", true},
                                         {named, "33 Lee", false},
                                         {named, "Kart 15", false},
                                         {ranged, "50 May", true},
                                         {ranged, "Car 99", true},
                                         {ranged, "49 Ng", false},
                                         {ranged, "100 Oz", false},
                                         {ranged, "Oz", false}}) {
    EXPECT_EQ(c.raceClass.takes(c.competitor), c.takes) << c.raceClass.name << " " << c.competitor;
  }
}

}  // namespace
}  // namespace korvelin::meeting
