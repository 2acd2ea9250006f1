// What happened in each run of the day: every competitor's place overall and in its class,
// worked out from the standings' classification of the run's journal and the classes of the
// day.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "decisions/decisions.hpp"
#include "meeting/programme.hpp"
#include "run/hundredths.hpp"
#include "run/run.hpp"
#include "standings/classification.hpp"

namespace korvelin::meeting {

/// How a competitor came out of a run.
enum class Status {
  kFinished,       ///< Classified: took the flag (or was on track when the run was stopped).
  kNotClassified,  ///< On track but did not take the flag: placed behind, scores nothing.
  kAbsent,         ///< Entered in the class, never on track in the run.
  kDisqualified,   ///< Disqualified by race control: no place, nothing scored.
};

/// The word of a status on the sheets: "", "not classified", "absent", "disqualified".
std::string_view statusText(Status status);

/// One competitor's result in one run.
struct CarResult {
  std::string competitor;  ///< Its name, its car's identifier in UTF-8.
  std::string raceClass;   ///< The class it ran in.
  int position = 0;        ///< Its place overall, 1 first; 0 when absent or disqualified.
  int classPosition = 0;   ///< Its place in its class, 1 first; 0 as position.
  int laps = 0;            ///< Its laps that count, less those race control took off.
  run::Hundredths best = 0;  ///< Its best lap that counts; 0 without a lap.
  Status status = Status::kFinished;  ///< How it came out of the run.
  int lapsDeducted = 0;               ///< The laps race control's penalties took off.
  run::Hundredths timeAdded = 0;      ///< The time race control's penalties added.
};

/// Race control's time and lap penalties on a result, as the sheets show them: "+10 s",
/// "-1 lap", "+10 s, -2 laps"; empty without.
std::string penaltyText(const CarResult& car);

/// One run's results: the classified first, in order, then the not classified, the
/// disqualified and the absent.
struct RunResult {
  std::string run;               ///< The programme's name of the run.
  std::vector<CarResult> cars;   ///< Every competitor of the run's classes.

  /// The competitor's result; null when it was not in the run's classes.
  const CarResult* of(std::string_view competitor) const;
  /// The winner of the class: its competitor in class position 1, among the classified;
  /// empty when the class has none.
  std::string winner(std::string_view raceClass) const;
};

/// Orders a run's results and numbers their places: the disqualified and the absent are taken
/// out of the order (the others keep theirs, closing up), each competitor's class position
/// counts the competitors of its class ahead of it.
void placeResults(RunResult& result);

/// One car's place in a run with classes on track.
struct ClassPlace {
  int car = 0;            ///< 1 to 8.
  int position = 0;       ///< Its place overall, 1 first.
  std::string raceClass;  ///< Its class; empty for a car of none.
  int classPosition = 0;  ///< Its place among the cars of its class, 1 first.
};

/// Every car's place in a run overall and in its class, and each class's winner.
struct ClassPlaces {
  std::vector<ClassPlace> places;  ///< In the classification's order.
  /// Each class's winning car, in the order the classes first appear in places: the
  /// standings' winner (its first car once that car has taken the flag, a disqualified car
  /// never, once ended the first of it to have taken it); in a run stopped without a flag its
  /// first car, in a practice its fastest.
  std::vector<std::pair<std::string, int>> winners;

  /// The place of car 1 to 8; null for a car the classification does not hold.
  const ClassPlace* of(int car) const;
  /// The winning car of the class; 0 while it has none.
  int winner(std::string_view raceClass) const;
};

/// The places of the classification's cars, each car 1 to 8 in the class at index car - 1.
ClassPlaces classPlaces(const standings::Classification& classification,
                        const std::array<std::string, run::kCars>& classOfCar);

/// The class of the programme that the competitor of that name runs in among the run's
/// classes: the first that takes it by name or number, or else the first that takes the rest;
/// empty for none.
std::string classInRun(const Programme& programme, const ProgrammeRun& run,
                       std::string_view competitor);

/// The result of a run of the programme read from its run model and race control's decisions
/// on it: every car with a press in the order of the classification after those decisions,
/// classified when it took the flag (every car with a lap in a practice, every car when the
/// run was stopped before the flag), and disqualified when the programme or race control
/// disqualified it; a car named but never pressed is absent. A car on track of none of the
/// run's classes, or a second car of the same name, is left out and named in *strangers,
/// when given.
RunResult runResult(const run::RunModel& model, const decisions::Decisions& decisions,
                    const Programme& programme, const ProgrammeRun& run,
                    std::vector<std::string>* strangers = nullptr);

/// The same without a decision of race control.
RunResult runResult(const run::RunModel& model, const Programme& programme,
                    const ProgrammeRun& run, std::vector<std::string>* strangers = nullptr);

/// Adds each of entrants (the competitors of raceClass, one of the run's classes) that result
/// does not hold, as absent (or disqualified, when run disqualified it), and places the
/// results again.
void addAbsentees(RunResult& result, const ProgrammeRun& run, const std::string& raceClass,
                  const std::vector<std::string>& entrants);

/// The entrants of a class: the competitors the class names, in its order, then those of
/// results (in the day's order) that ran in it, as they first appear.
std::vector<std::string> classEntrants(const RaceClass& raceClass,
                                       const std::vector<RunResult>& results);

}  // namespace korvelin::meeting
