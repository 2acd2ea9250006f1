#include "meeting/results.hpp"

#include <algorithm>
#include <map>

#include "standings/standings.hpp"

namespace korvelin::meeting {
namespace {

// The order of the groups a run's results are listed in.
int groupOf(Status status) {
  switch (status) {
    case Status::kFinished:
      return 0;
    case Status::kNotClassified:
      return 1;
    case Status::kDisqualified:
      return 2;
    case Status::kAbsent:
      return 3;
  }
  return 3;
}

bool named(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string_view statusText(Status status) {
  switch (status) {
    case Status::kFinished:
      return "";
    case Status::kNotClassified:
      return "not classified";
    case Status::kAbsent:
      return "absent";
    case Status::kDisqualified:
      return "disqualified";
  }
  return "";
}

const CarResult* RunResult::of(std::string_view competitor) const {
  for (const CarResult& car : cars) {
    if (car.competitor == competitor) return &car;
  }
  return nullptr;
}

std::string RunResult::winner(std::string_view raceClass) const {
  for (const CarResult& car : cars) {
    if (car.raceClass == raceClass && car.status == Status::kFinished && car.classPosition == 1) {
      return car.competitor;
    }
  }
  return {};
}

// Not the standings' class positions: the day's results give a disqualified car no place at
// all (the standings place it last, to show it) and put a car that did not take the flag
// behind every classified car, whatever its laps; and the absent, whom the run never saw,
// are among them.
void placeResults(RunResult& result) {
  std::stable_sort(result.cars.begin(), result.cars.end(),
                   [](const CarResult& a, const CarResult& b) {
                     return groupOf(a.status) < groupOf(b.status);
                   });
  std::map<std::string, int> inClass;
  int position = 0;
  for (CarResult& car : result.cars) {
    if (car.status == Status::kFinished || car.status == Status::kNotClassified) {
      car.position = ++position;
      car.classPosition = ++inClass[car.raceClass];
    } else {
      car.position = 0;
      car.classPosition = 0;
    }
  }
}

const ClassPlace* ClassPlaces::of(int car) const {
  for (const ClassPlace& place : places) {
    if (place.car == car) return &place;
  }
  return nullptr;
}

int ClassPlaces::winner(std::string_view raceClass) const {
  for (const auto& [name, car] : winners) {
    if (name == raceClass) return car;
  }
  return 0;
}

ClassPlaces classPlaces(const standings::Classification& classification,
                        const std::array<std::string, run::kCars>& classOfCar) {
  // The classes in the order they first appear; a car of none counts among the others of
  // none.
  std::vector<standings::ClassStanding> classes;
  for (const standings::CarResult& result : classification.order) {
    const std::string& name = classOfCar[static_cast<std::size_t>(result.car - 1)];
    if (std::none_of(classes.begin(), classes.end(),
                     [&name](const standings::ClassStanding& c) { return c.name == name; })) {
      classes.push_back({name, 0, 0});
    }
  }
  // The places are the standings' own, so that the run's page and the day's sheets agree.
  const bool race = classification.session.kind != run::SessionKind::kPractice;
  const standings::ClassPlacing placing = standings::placeInClasses(
      classification.order, classOfCar, classes, race, classification.finished);
  ClassPlaces out;
  for (std::size_t i = 0; i < classification.order.size(); ++i) {
    const int car = classification.order[i].car;
    out.places.push_back({car, static_cast<int>(i) + 1,
                          classOfCar[static_cast<std::size_t>(car - 1)],
                          placing.classPositions[i]});
  }
  // The winners differ from the run's standings where the day needs a result that the run
  // itself does not name: a run stopped before the flag is declared as it stood, and a
  // practice's fastest tops its class (the standings name no winner for either, since no car
  // took a flag). Otherwise the standings' winner stands.
  const bool decidedByOrder = !race || (classification.finished && !classification.chequered);
  for (const standings::ClassStanding& c : placing.classes) {
    int winner = c.winner;
    if (decidedByOrder) {
      for (const standings::CarResult& result : classification.order) {
        if (!result.disqualified &&
            classOfCar[static_cast<std::size_t>(result.car - 1)] == c.name) {
          winner = result.car;
          break;
        }
      }
    }
    if (winner != 0) out.winners.emplace_back(c.name, winner);
  }
  return out;
}

std::string classInRun(const Programme& programme, const ProgrammeRun& run,
                       std::string_view competitor) {
  const RaceClass* rest = nullptr;
  for (const std::string& name : run.classes) {
    const RaceClass* raceClass = programme.raceClass(name);
    if (raceClass == nullptr) continue;
    if (raceClass->takes(competitor)) return raceClass->name;
    if (raceClass->takesTheRest() && rest == nullptr) rest = raceClass;
  }
  return rest != nullptr ? rest->name : std::string();
}

std::string penaltyText(const CarResult& car) {
  std::string text;
  // Race control adds whole seconds.
  if (car.timeAdded > 0) text = "+" + std::to_string(car.timeAdded / 100) + " s";
  if (car.lapsDeducted > 0) {
    text += (text.empty() ? "-" : ", -") + std::to_string(car.lapsDeducted) +
            (car.lapsDeducted == 1 ? " lap" : " laps");
  }
  return text;
}

RunResult runResult(const run::RunModel& model, const Programme& programme,
                    const ProgrammeRun& run, std::vector<std::string>* strangers) {
  return runResult(model, decisions::Decisions{}, programme, run, strangers);
}

RunResult runResult(const run::RunModel& model, const decisions::Decisions& decisions,
                    const Programme& programme, const ProgrammeRun& run,
                    std::vector<std::string>* strangers) {
  RunResult result;
  result.run = run.name;
  const standings::Classification classification = standings::classify(model, decisions);
  const bool everyoneClassified = classification.session.kind == run::SessionKind::kPractice ||
                                  !classification.chequered;
  for (const standings::CarResult& car : classification.order) {
    std::string name = standings::identifierText(model.setUp().identifier(car.car));
    if (name.empty()) name = "Car " + std::to_string(car.car);
    CarResult line;
    line.raceClass = classInRun(programme, run, name);
    if (line.raceClass.empty() || result.of(name) != nullptr) {
      if (strangers != nullptr) strangers->push_back(name);
      continue;
    }
    line.competitor = std::move(name);
    line.laps = car.classifiedLaps();
    line.best = car.best;
    line.lapsDeducted = car.lapsDeducted;
    line.timeAdded = car.timeAdded;
    // A practice's car with no lap has set no time to be ranked by.
    const bool classified = everyoneClassified ? car.laps > 0 || classification.session.kind !=
                                                                     run::SessionKind::kPractice
                                               : car.finished;
    line.status = car.disqualified || named(run.disqualified, line.competitor)
                      ? Status::kDisqualified
                      : (classified ? Status::kFinished : Status::kNotClassified);
    result.cars.push_back(std::move(line));
  }
  // A car named on the identifier screen was entered for the run, on track or not.
  for (int car = 1; car <= run::kCars; ++car) {
    if (classification.result(car) != nullptr) continue;
    std::string name = standings::identifierText(model.setUp().identifier(car));
    if (name.empty() || result.of(name) != nullptr) continue;
    std::string raceClass = classInRun(programme, run, name);
    if (raceClass.empty()) continue;
    addAbsentees(result, run, raceClass, {name});
    // Race control may disqualify a car that never took to the track.
    if (decisions.disqualified(car)) {
      for (CarResult& line : result.cars) {
        if (line.competitor == name) line.status = Status::kDisqualified;
      }
    }
  }
  placeResults(result);
  return result;
}

void addAbsentees(RunResult& result, const ProgrammeRun& run, const std::string& raceClass,
                  const std::vector<std::string>& entrants) {
  for (const std::string& entrant : entrants) {
    if (result.of(entrant) != nullptr) continue;
    CarResult line;
    line.competitor = entrant;
    line.raceClass = raceClass;
    line.status = named(run.disqualified, entrant) ? Status::kDisqualified : Status::kAbsent;
    result.cars.push_back(std::move(line));
  }
  placeResults(result);
}

std::vector<std::string> classEntrants(const RaceClass& raceClass,
                                       const std::vector<RunResult>& results) {
  std::vector<std::string> entrants;
  for (const std::string& car : raceClass.cars) {
    if (!named(entrants, car)) entrants.push_back(car);
  }
  for (const RunResult& result : results) {
    for (const CarResult& car : result.cars) {
      if (car.raceClass != raceClass.name || named(entrants, car.competitor)) continue;
      // A car the class names by its race number alone takes its name from the first run
      // it is seen in.
      const auto byNumber = std::find_if(entrants.begin(), entrants.end(), [&](const std::string& e) {
        return !e.empty() && std::all_of(e.begin(), e.end(), [](unsigned char c) {
                 return c >= '0' && c <= '9';
               }) && raceNumber(e) == raceNumber(car.competitor);
      });
      if (byNumber != entrants.end()) {
        *byNumber = car.competitor;
      } else {
        entrants.push_back(car.competitor);
      }
    }
  }
  return entrants;
}

}  // namespace korvelin::meeting
