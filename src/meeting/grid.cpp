/*
 * Works out a run's starting order from the results already in. runGrid takes the run's classes in
 * their listed order, gathers each one's entrants and the results its grid names, hands them to
 * the function for that kind of grid, and appends the class's block behind the earlier ones.
 * Nothing is kept between calls. scoringRounds also serves the day sheet, which needs the same
 * rounds for its points table.
 */
#include "meeting/grid.hpp"

#include <algorithm>
#include <limits>

namespace korvelin::meeting {
namespace {

// Disqualified and absent cars have no place, so a lap set in a run the car was disqualified from
// counts for nothing. Null is accepted, so placeIn can pass on a failed lookup.
bool tookPlace(const CarResult* car) {
  return car != nullptr &&
         (car->status == Status::kFinished || car->status == Status::kNotClassified);
}

// The class's result of the competitor in run; null when it took no part in it.
const CarResult* placeIn(const RunResult& run, const std::string& raceClass,
                         const std::string& competitor) {
  const CarResult* car = run.of(competitor);
  return tookPlace(car) && car->raceClass == raceClass ? car : nullptr;
}

bool inGrid(const Grid& grid, const std::string& competitor) {
  return std::find(grid.begin(), grid.end(), competitor) != grid.end();
}

// The better of two laps, where 0 is no lap at all.
bool fasterLap(run::Hundredths a, run::Hundredths b) { return a != 0 && (b == 0 || a < b); }

// A result for a run not held: nobody took part in it.
const RunResult* resultOf(const std::vector<RunResult>& results, const std::string& name,
                          std::vector<RunResult>& notHeld) {
  for (const RunResult& result : results) {
    if (result.run == name) return &result;
  }
  // The pointer returned leads into notHeld, so the caller must reserve room beforehand: a
  // reallocation here would leave the pointers from earlier calls dangling.
  notHeld.push_back(RunResult{name, {}});
  return &notHeld.back();
}

}  // namespace

Grid invertedTop(int count, const std::string& raceClass, const RunResult& from,
                 const std::vector<std::string>& entrants) {
  Grid classified;
  Grid notClassified;
  for (const CarResult& car : from.cars) {
    if (car.raceClass != raceClass) continue;
    if (car.status == Status::kFinished) classified.push_back(car.competitor);
    if (car.status == Status::kNotClassified) notClassified.push_back(car.competitor);
  }
  // Clamping keeps the iterators in range. With five classified, a count of 3 turns A B C D E into
  // C B A D E, a count of 8 reverses all five, and a negative one reverses none.
  const auto inverted = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)),
                                              classified.size());
  Grid grid(classified.begin(), classified.begin() + static_cast<std::ptrdiff_t>(inverted));
  std::reverse(grid.begin(), grid.end());
  grid.insert(grid.end(), classified.begin() + static_cast<std::ptrdiff_t>(inverted),
              classified.end());
  grid.insert(grid.end(), notClassified.begin(), notClassified.end());
  // Entrants not yet placed, such as the absent and the disqualified, go last in entrant order.
  for (const std::string& entrant : entrants) {
    if (!inGrid(grid, entrant)) grid.push_back(entrant);
  }
  return grid;
}

Grid byPoints(const ClassPoints& points) {
  Grid grid;
  for (const PointsRow& row : points.rows) grid.push_back(row.competitor);
  return grid;
}

Grid byBestLap(const std::string& raceClass, const std::vector<const RunResult*>& runs,
               const std::vector<std::string>& entrants) {
  struct Best {
    std::string competitor;
    run::Hundredths lap = 0;
    std::size_t run = 0;
    int position = 0;
  };
  std::vector<Best> bests;
  for (const std::string& entrant : entrants) {
    Best best{entrant};
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const CarResult* car = placeIn(*runs[i], raceClass, entrant);
      // The comparison is strict, so a time equalled in a later run leaves the earlier run and its
      // position in place for the tie-break.
      if (car != nullptr && fasterLap(car->best, best.lap)) best = {entrant, car->best, i, car->position};
    }
    bests.push_back(std::move(best));
  }
  // Equal laps go to the earlier run in the list, then to the better overall position in that run.
  // Entrants without a lap compare equal behind the rest, and the stable sort keeps them in
  // entrant order.
  std::stable_sort(bests.begin(), bests.end(), [](const Best& a, const Best& b) {
    if (a.lap != b.lap) return fasterLap(a.lap, b.lap);
    if (a.lap == 0) return false;
    if (a.run != b.run) return a.run < b.run;
    return a.position < b.position;
  });
  Grid grid;
  for (const Best& best : bests) grid.push_back(best.competitor);
  return grid;
}

Grid byCombinedPositions(const std::string& raceClass, const std::vector<const RunResult*>& runs,
                         const std::vector<std::string>& entrants) {
  struct Sum {
    std::string competitor;
    int sum = 0;
    run::Hundredths best = 0;
    int latest = std::numeric_limits<int>::max();
  };
  // One worse than last place. Among eight entrants, a first place and a disqualification add up
  // to 1 + 9 = 10, level with a car placed 6 and 4; the better best lap then decides.
  const int noPlace = static_cast<int>(entrants.size()) + 1;
  std::vector<Sum> sums;
  for (const std::string& entrant : entrants) {
    Sum sum{entrant};
    for (const RunResult* run : runs) {
      const CarResult* car = placeIn(*run, raceClass, entrant);
      sum.sum += car != nullptr ? car->classPosition : noPlace;
      if (car != nullptr && fasterLap(car->best, sum.best)) sum.best = car->best;
    }
    // Only the last named run settles a tie on both sum and best lap; without a place there,
    // latest stays at its maximum and sorts behind.
    if (!runs.empty()) {
      const CarResult* car = placeIn(*runs.back(), raceClass, entrant);
      if (car != nullptr) sum.latest = car->classPosition;
    }
    sums.push_back(std::move(sum));
  }
  std::stable_sort(sums.begin(), sums.end(), [](const Sum& a, const Sum& b) {
    if (a.sum != b.sum) return a.sum < b.sum;
    if (a.best != b.best) return fasterLap(a.best, b.best);
    return a.latest < b.latest;
  });
  Grid grid;
  for (const Sum& sum : sums) grid.push_back(sum.competitor);
  return grid;
}

// The pointers lead into results, which must outlive them unchanged. Rounds keep the order of
// results, and a result whose run is not in the programme is passed over.
std::vector<const RunResult*> scoringRounds(const Programme& programme,
                                            const std::string& raceClass,
                                            const std::vector<RunResult>& results) {
  std::vector<const RunResult*> rounds;
  for (const RunResult& result : results) {
    const ProgrammeRun* run = programme.run(result.run);
    if (run != nullptr && scoresPoints(run->kind) &&
        std::find(run->classes.begin(), run->classes.end(), raceClass) != run->classes.end()) {
      rounds.push_back(&result);
    }
  }
  return rounds;
}

Grid runGrid(const Programme& programme, const ProgrammeRun& run,
             const std::vector<RunResult>& results) {
  Grid grid;
  if (run.grid.kind == GridKind::kNone) return grid;
  std::vector<RunResult> notHeld;
  // resultOf adds at most one entry per named run, and notHeld is emptied after each class, so
  // this capacity is never exceeded and the pointers in named hold.
  notHeld.reserve(run.grid.runs.size() + 1);
  for (const std::string& name : run.classes) {
    const RaceClass* raceClass = programme.raceClass(name);
    if (raceClass == nullptr) continue;
    const std::vector<std::string> entrants = classEntrants(*raceClass, results);
    std::vector<const RunResult*> named;
    for (const std::string& from : run.grid.runs) named.push_back(resultOf(results, from, notHeld));
    Grid classGrid;
    switch (run.grid.kind) {
      case GridKind::kNone:
        break;
      case GridKind::kInvertedTop:
        if (!named.empty()) classGrid = invertedTop(run.grid.count, name, *named.front(), entrants);
        break;
      case GridKind::kPoints:
        classGrid = byPoints(classPoints(programme.points, name,
                                         scoringRounds(programme, name, results), entrants));
        break;
      case GridKind::kBestLap:
        classGrid = byBestLap(name, named, entrants);
        break;
      case GridKind::kCombinedPositions:
        classGrid = byCombinedPositions(name, named, entrants);
        break;
    }
    // A competitor entered in two of the run's classes keeps the place from the class listed
    // first.
    for (std::string& competitor : classGrid) {
      if (!inGrid(grid, competitor)) grid.push_back(std::move(competitor));
    }
    notHeld.clear();
  }
  return grid;
}

}  // namespace korvelin::meeting
