// The grid of a run made from the runs before it by the programme's rule: the starter's list,
// pole first. Each function grids one class; a run with several classes lines them up one
// behind the other, in the run's order of its classes.
//
// A competitor absent from a run the rule reads keeps its place in the rule's terms: behind
// every competitor that took part (in a combined sum it counts as one place behind the
// class's last entrant), and otherwise as the rule finds it. A disqualification counts as an
// absence.
#pragma once

#include <string>
#include <vector>

#include "meeting/points.hpp"
#include "meeting/programme.hpp"
#include "meeting/results.hpp"

namespace korvelin::meeting {

/// The grid: the competitors' names, pole first.
using Grid = std::vector<std::string>;

/// The first count classified of class in from, in reverse order; behind them the rest of
/// from in order, the not classified among them; then the disqualified and the absent, in
/// entry order.
Grid invertedTop(int count, const std::string& raceClass, const RunResult& from,
                 const std::vector<std::string>& entrants);

/// By the class's points: its points table's order, the leader on pole.
Grid byPoints(const ClassPoints& points);

/// By the best lap over runs (class's laps only), the fastest on pole; an equal lap goes to
/// the one set in the earlier run, then to the better place there; competitors without a lap
/// behind, in entry order.
Grid byBestLap(const std::string& raceClass, const std::vector<const RunResult*>& runs,
               const std::vector<std::string>& entrants);

/// By the sum of class positions over runs, the lowest on pole; a run a competitor took no
/// place in counts as the number of entrants plus one. A level sum goes to the better best
/// lap over those runs, then to the better place in the latest of them, then entry order.
Grid byCombinedPositions(const std::string& raceClass, const std::vector<const RunResult*>& runs,
                         const std::vector<std::string>& entrants);

/// The scoring runs of the class in results (the runs held, in the day's order).
std::vector<const RunResult*> scoringRounds(const Programme& programme,
                                            const std::string& raceClass,
                                            const std::vector<RunResult>& results);

/// The grid of run by its rule over results (the runs held before it, in the day's order):
/// its classes one behind the other. Empty for a run without a rule; a run the rule names
/// that has no result yet counts as a run nobody took part in.
Grid runGrid(const Programme& programme, const ProgrammeRun& run,
             const std::vector<RunResult>& results);

}  // namespace korvelin::meeting
