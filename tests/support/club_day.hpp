// A club's day of two classes for the tests and the benchmarks: Juniors and Seniors, eight of
// each, on track one class at a time, every run timed and journaled as the timer does it.
#pragma once

#include <string>
#include <vector>

#include "meeting/programme.hpp"
#include "support/journalled_day.hpp"

namespace korvelin::testing {

/// The day's programme of runs runs, alternately Juniors and Seniors: for each class a
/// practice, a qualifying, then heats (the first gridded by the qualifying's best lap, the
/// second on the first's top eight inverted, the rest by points), and, at six runs a class,
/// the last is the final on the heats' combined positions.
inline meeting::Programme clubDayProgramme(int runs) {
  using namespace meeting;
  Programme programme;
  programme.meeting = "Club day";
  programme.classes = {RaceClass{"Junior", {}, NumberRange{1, 49}},
                       RaceClass{"Senior", {}, NumberRange{50, 99}}};
  programme.points = {{25, 23, 22, 21, 20, 19, 18, 17}, 1, TieBreak::kCountBack};
  const run::Session tenLaps{run::SessionKind::kLapRace, 0, 10};
  for (int i = 0; i < runs; ++i) {
    const std::string raceClass = i % 2 == 0 ? "Junior" : "Senior";
    const int n = i / 2;  // The class's own run, 0 for its first.
    const std::string heats = raceClass + " heat ";
    ProgrammeRun run;
    run.classes = {raceClass};
    if (n == 0) {
      run = {raceClass + " practice", RunKind::kPractice, {}, {raceClass}, {}, {}};
    } else if (n == 1) {
      run = {raceClass + " qualifying", RunKind::kQualifying, {}, {raceClass}, {}, {}};
    } else if (n == 5 && runs <= 12) {
      run = {raceClass + " final", RunKind::kFinal, tenLaps, {raceClass},
             {GridKind::kCombinedPositions, 0, {heats + "1", heats + "2", heats + "3"}}, {}};
    } else {
      GridRule grid{GridKind::kPoints, 0, {}};
      if (n == 2) grid = {GridKind::kBestLap, 0, {raceClass + " qualifying"}};
      if (n == 3) grid = {GridKind::kInvertedTop, 8, {heats + "1"}};
      run = {heats + std::to_string(n - 1), RunKind::kHeat, tenLaps, {raceClass}, grid, {}};
    }
    programme.runs.push_back(run);
  }
  return programme;
}

/// Times the first runs runs of clubDayProgramme(runs) into day, ten laps a car, the laps
/// made up so that the order changes from run to run.
inline void timeClubDay(JournalledDay& day, const meeting::Programme& programme, int runs) {
  static const char* const kJuniors[] = {"1 Amy", "2 Ben", "3 Cal", "4 Dot",
                                         "5 Eli", "6 Fay", "7 Gil", "8 Hem"};
  static const char* const kSeniors[] = {"50 Ivo", "51 Jo", "52 Kit", "53 Lu",
                                         "54 Mo", "55 Ned", "56 Oli", "57 Pam"};
  for (int i = 0; i < runs && i < static_cast<int>(programme.runs.size()); ++i) {
    const meeting::ProgrammeRun& run = programme.runs[static_cast<std::size_t>(i)];
    std::vector<Entry> cars;
    for (int car = 0; car < 8; ++car) {
      std::vector<double> laps;
      for (int lap = 0; lap < 10; ++lap) {
        laps.push_back(40.0 + ((car * 7 + i * 13 + lap * 3) % 17) / 10.0 + car * 0.05);
      }
      cars.push_back({i % 2 == 0 ? kJuniors[car] : kSeniors[car], laps});
    }
    day.time("run" + std::to_string(i + 10) + ".txt", run.name, run.session, cars);
  }
}

}  // namespace korvelin::testing
