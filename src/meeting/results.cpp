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
  ClassPlaces out;
  std::map<std::string, int> inClass;
  std::vector<std::string> seen;
  // In a race under way the first of a class wins only as it takes the flag; a run stopped
  // before the flag, and a practice, are decided by the order as it stands.
  const bool decidedByOrder = classification.session.kind == run::SessionKind::kPractice ||
                              (classification.finished && !classification.chequered);
  for (const standings::CarResult& result : classification.order) {
    ClassPlace place;
    place.car = result.car;
    place.position = static_cast<int>(out.places.size()) + 1;
    place.raceClass = classOfCar[static_cast<std::size_t>(result.car - 1)];
    place.classPosition = ++inClass[place.raceClass];
    if (!named(seen, place.raceClass)) {
      seen.push_back(place.raceClass);
      if (decidedByOrder || result.finished) out.winners.emplace_back(place.raceClass, result.car);
    }
    out.places.push_back(std::move(place));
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

RunResult runResult(const run::RunModel& model, const Programme& programme,
                    const ProgrammeRun& run, std::vector<std::string>* strangers) {
  RunResult result;
  result.run = run.name;
  const standings::Classification classification = standings::classify(model);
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
    line.laps = car.laps;
    line.best = car.best;
    // A practice's car with no lap has set no time to be ranked by.
    const bool classified = everyoneClassified ? car.laps > 0 || classification.session.kind !=
                                                                     run::SessionKind::kPractice
                                               : car.finished;
    line.status = named(run.disqualified, line.competitor)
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
