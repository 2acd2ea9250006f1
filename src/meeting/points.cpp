#include "meeting/points.hpp"

#include <algorithm>
#include <numeric>

namespace korvelin::meeting {
namespace {

bool tookPlace(Status status) {
  return status == Status::kFinished || status == Status::kNotClassified;
}

// The better of two laps, where 0 is no lap at all: -1 when a is better, 1 when b is.
int compareLaps(run::Hundredths a, run::Hundredths b) {
  if (a == b) return 0;
  if (a == 0) return 1;
  if (b == 0) return -1;
  return a < b ? -1 : 1;
}

// Which of two rows stands ahead by the table's rules: -1 for a, 1 for b, 0 for level.
int compareRows(const PointsTable& table, const PointsRow& a, const PointsRow& b) {
  if (a.total != b.total) return a.total > b.total ? -1 : 1;
  if (table.tieBreak == TieBreak::kCountBack) {
    // More wins first, then more second places, and so on, over every round held.
    const auto count = [](const PointsRow& row, int position) {
      return std::count_if(row.rounds.begin(), row.rounds.end(), [&](const Round& round) {
        return round.status == Status::kFinished && round.classPosition == position;
      });
    };
    int deepest = 0;
    for (const PointsRow* row : {&a, &b}) {
      for (const Round& round : row->rounds) deepest = std::max(deepest, round.classPosition);
    }
    for (int position = 1; position <= deepest; ++position) {
      const auto ca = count(a, position);
      const auto cb = count(b, position);
      if (ca != cb) return ca > cb ? -1 : 1;
    }
  } else if (const int laps = compareLaps(a.best, b.best); laps != 0) {
    return laps;
  }
  // Still level: the better place in the latest round that parts them.
  for (std::size_t i = a.rounds.size(); i-- > 0;) {
    const int pa = tookPlace(a.rounds[i].status) ? a.rounds[i].classPosition : 0;
    const int pb = tookPlace(b.rounds[i].status) ? b.rounds[i].classPosition : 0;
    if (pa == pb) continue;
    if (pa == 0) return 1;
    if (pb == 0) return -1;
    return pa < pb ? -1 : 1;
  }
  return 0;
}

}  // namespace

const PointsRow* ClassPoints::of(std::string_view competitor) const {
  for (const PointsRow& row : rows) {
    if (row.competitor == competitor) return &row;
  }
  return nullptr;
}

ClassPoints classPoints(const PointsTable& table, const std::string& raceClass,
                        const std::vector<const RunResult*>& rounds,
                        const std::vector<std::string>& entrants) {
  ClassPoints out;
  out.raceClass = raceClass;
  for (const RunResult* round : rounds) out.rounds.push_back(round->run);
  // Dropping every round held would leave nothing to rank by: at least one always counts.
  const int held = static_cast<int>(rounds.size());
  const int drop = std::max(0, std::min(table.dropped, held - 1));
  for (const std::string& entrant : entrants) {
    PointsRow row;
    row.competitor = entrant;
    for (const RunResult* result : rounds) {
      Round round;
      const CarResult* car = result->of(entrant);
      if (car != nullptr && car->raceClass == raceClass) {
        round.status = car->status;
        round.classPosition = car->classPosition;
        if (car->status == Status::kFinished) round.points = table.pointsFor(car->classPosition);
        if (tookPlace(car->status) && compareLaps(car->best, row.best) < 0) row.best = car->best;
      }
      row.rounds.push_back(round);
    }
    // The worst rounds go, the earliest of equal ones first; a disqualification stays in.
    std::vector<std::size_t> droppable;
    for (std::size_t i = 0; i < row.rounds.size(); ++i) {
      if (row.rounds[i].status != Status::kDisqualified) droppable.push_back(i);
    }
    std::stable_sort(droppable.begin(), droppable.end(), [&](std::size_t x, std::size_t y) {
      return row.rounds[x].points < row.rounds[y].points;
    });
    for (std::size_t i = 0; i < droppable.size() && static_cast<int>(i) < drop; ++i) {
      row.rounds[droppable[i]].dropped = true;
    }
    for (const Round& round : row.rounds) {
      if (!round.dropped) row.total += round.points;
    }
    out.rows.push_back(std::move(row));
  }
  std::stable_sort(out.rows.begin(), out.rows.end(), [&](const PointsRow& a, const PointsRow& b) {
    return compareRows(table, a, b) < 0;
  });
  for (std::size_t i = 0; i < out.rows.size(); ++i) {
    out.rows[i].position = i > 0 && compareRows(table, out.rows[i - 1], out.rows[i]) == 0
                               ? out.rows[i - 1].position
                               : static_cast<int>(i) + 1;
  }
  return out;
}

}  // namespace korvelin::meeting
