// A class's points over the day's scoring runs: each round's points by class position, the
// worst rounds dropped and level totals told apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "meeting/programme.hpp"
#include "meeting/results.hpp"
#include "run/hundredths.hpp"

namespace korvelin::meeting {

/// One competitor's score in one round.
struct Round {
  int points = 0;         ///< What the round scored.
  int classPosition = 0;  ///< Its class position there; 0 when it took none.
  Status status = Status::kAbsent;  ///< How it came out of the round.
  bool dropped = false;   ///< The round is one of the worst, left out of the total.
};

/// One competitor's line of a class's points.
struct PointsRow {
  std::string competitor;     ///< Its name.
  int position = 0;           ///< Its place, 1 first; equal for competitors nothing parts.
  int total = 0;              ///< The points of its rounds that are not dropped.
  std::vector<Round> rounds;  ///< One per round, in the order they were held.
  run::Hundredths best = 0;   ///< Its best lap over the rounds; 0 without a lap.
};

/// A class's points after the rounds held so far.
struct ClassPoints {
  std::string raceClass;            ///< The class.
  std::vector<std::string> rounds;  ///< The runs that scored, in order.
  std::vector<PointsRow> rows;      ///< Every entrant, the leader first.

  /// The row of the competitor; null for none.
  const PointsRow* of(std::string_view competitor) const;
};

/// The points of class over rounds (the class's scoring runs held, in order) for each of
/// entrants (its competitors, in entry order: the order of those nothing parts). A competitor
/// scores its class position's points in a round it was classified in, nothing otherwise;
/// its worst rounds are dropped as the table says; level totals go by the table's tie break,
/// then by the better class position in the latest round, and share a place when that too
/// is level.
ClassPoints classPoints(const PointsTable& table, const std::string& raceClass,
                        const std::vector<const RunResult*>& rounds,
                        const std::vector<std::string>& entrants);

}  // namespace korvelin::meeting
