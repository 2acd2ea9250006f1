// A club's race day as typed data: its classes, its runs in order, how each run's grid is made
// and the points table. Pure: what the day is, not what happened in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.hpp"

namespace korvelin::meeting {

/// The whole numbers from first to last, both included: a class's race numbers.
struct NumberRange {
  int first = 0;  ///< The lowest number of the range.
  int last = 0;   ///< The highest number of the range.
};

/// One class of the day: its cars by name, or by their race numbers.
struct RaceClass {
  std::string name;               ///< As the sheets show it ("Senior").
  std::vector<std::string> cars;  ///< Its competitors, by name or by race number ("14").
  std::optional<NumberRange> numbers;  ///< Its race numbers, when it has a range.

  /// Whether the competitor of that name (a car's identifier) is one of this class: named in
  /// cars, by its name or its race number, or with a race number in the range.
  bool takes(std::string_view competitor) const;
  /// Whether the class names none of its cars: in a run it takes every car no other class
  /// of the run takes.
  bool takesTheRest() const { return cars.empty() && !numbers; }
};

/// What a run of the day is for.
enum class RunKind {
  kPractice,    ///< Laps for their own sake.
  kQualifying,  ///< Timed laps that make a later grid.
  kHeat,        ///< A race that scores points.
  kFinal,       ///< The race that ends a class's day, and scores points.
};

/// How a run's grid is made from the runs before it.
enum class GridKind {
  kNone,               ///< No rule: the starter lines the cars up.
  kInvertedTop,        ///< The first count of a named run in reverse order, the rest behind.
  kPoints,             ///< By the class's points so far.
  kBestLap,            ///< By the best lap over the named runs.
  kCombinedPositions,  ///< By the sum of the class positions in the named runs, the lap time
                       ///< breaking a tie.
};

/// One run's grid rule.
struct GridRule {
  GridKind kind = GridKind::kNone;  ///< How the grid is made.
  int count = 0;                    ///< The cars inverted, for kInvertedTop.
  std::vector<std::string> runs;    ///< The runs the rule reads (one for kInvertedTop).
};

/// One run of the day's programme.
struct ProgrammeRun {
  std::string name;                  ///< As its journal names it ("Senior heat 2").
  RunKind kind = RunKind::kHeat;     ///< What it is for.
  run::Session session;              ///< How it ends: practice, a time or a number of laps.
  std::vector<std::string> classes;  ///< The classes on track, the first gridded ahead.
  GridRule grid;                     ///< How its grid is made.
  /// The competitors race control disqualified from this run: they keep no place and score
  /// nothing, as a disqualification in the decisions file beside the run's journal does.
  std::vector<std::string> disqualified;
};

/// How two competitors level on points are told apart.
enum class TieBreak {
  kCountBack,  ///< More wins, then more second places, and so on; then the latest round.
  kBestLap,    ///< The better best lap of the day's scoring runs; then the latest round.
};

/// The points a class position scores, and how the totals are counted.
struct PointsTable {
  std::vector<int> points;  ///< The points of class position 1, 2, ...; none below them.
  /// The worst rounds each competitor drops from the total, of those held, always keeping at
  /// least one; a round it was disqualified from is never dropped.
  int dropped = 0;
  TieBreak tieBreak = TieBreak::kCountBack;  ///< How level totals are told apart.

  /// The points of class position 1 onwards; 0 for one beyond the table.
  int pointsFor(int classPosition) const;
};

/// A club's day: its classes, its runs in the order they are held and its points.
struct Programme {
  std::string meeting;              ///< The day's name, which heads the sheets.
  std::vector<RaceClass> classes;   ///< The classes, in the order the sheets show them.
  std::vector<ProgrammeRun> runs;   ///< The runs, in the order they are held.
  PointsTable points;               ///< The points of every class.

  /// The class of that name; null for none.
  const RaceClass* raceClass(std::string_view name) const;
  /// The run of that name; null for none.
  const ProgrammeRun* run(std::string_view name) const;
  /// Where the run of that name stands in the day, 0 for the first; -1 for none.
  int runIndex(std::string_view name) const;
};

/// Whether a run of that kind scores points: heats and finals.
bool scoresPoints(RunKind kind);

/// The word for a run's kind: "practice", "qualifying", "heat", "final".
std::string_view runKindText(RunKind kind);

/// A competitor's race number: the first whole number in its name ("14 Smith" and "Kart 14"
/// are 14); none when its name holds no digit.
std::optional<int> raceNumber(std::string_view competitor);

}  // namespace korvelin::meeting
