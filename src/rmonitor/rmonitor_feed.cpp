#include "rmonitor/rmonitor_feed.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "rmonitor/rmonitor_records.hpp"
#include "run/hundredths.hpp"
#include "run/session.hpp"

namespace korvelin::rmonitor {
namespace {

using standings::CarStanding;

// Laps to go when the session has no number of laps, as timing systems send it.
constexpr int kNoLapsToGo = 9999;

// The protocol's thousandths of the clock's hundredths: the third decimal is always 0.
long long thousandthsOf(run::Hundredths hundredths) { return hundredths * 10; }

long long thousandthsOf(const standings::Seconds& seconds) {
  return thousandthsOf(seconds.hundredths);
}

// "24 dec 26" from "2026-12-24".
std::string protocolDate(const std::string& date) {
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  if (date.size() != 10) return "";
  const int month = std::atoi(date.substr(5, 2).c_str());
  if (month < 1 || month > 12) return "";
  return date.substr(8, 2) + " " + kMonths[month - 1] + " " + date.substr(2, 2);
}

std::string sessionDescription(const run::Session& session) {
  if (session.kind == run::SessionKind::kPractice) return "Practice";
  return "Race " + run::raceLengthText(session);
}

// Whether the car has a competitor's records: a press or an identifier.
bool onFeed(const run::RunModel& run, const standings::Standings& standings, int car) {
  const std::string& identifier = run.setUp().identifier(car);
  if (identifier.find_first_not_of('\0') != std::string::npos) return true;
  return std::any_of(standings.cars.begin(), standings.cars.end(),
                     [car](const CarStanding& c) { return c.car == car; });
}

// The classes as the feed numbers them, 1 first: the one class "All" of a run without
// classes; with classes on track each of them in the standings' order, and "Other" after
// them for the competitors of none, when there are any.
std::vector<std::string> feedClasses(const run::RunModel& run,
                                     const standings::Standings& standings) {
  if (standings.classes.empty()) return {"All"};
  std::vector<std::string> names;
  for (const standings::ClassStanding& c : standings.classes) names.push_back(c.name);
  for (int car = 1; car <= run::kCars; ++car) {
    if (run.setUp().entry(car).carClass.empty() && onFeed(run, standings, car)) {
      names.push_back("Other");
      break;
    }
  }
  return names;
}

// The number of the car's class among classes.
int classNumber(const std::vector<std::string>& classes, const run::RunModel& run, int car) {
  if (classes.size() == 1) return 1;
  const std::string& name = run.setUp().entry(car).carClass;
  const auto it = std::find(classes.begin(), classes.end(), name);
  // A car of none is in "Other", the last.
  return it == classes.end() ? static_cast<int>(classes.size())
                             : static_cast<int>(it - classes.begin()) + 1;
}

// Every competitor's records as they stand: the cars with a press in race and best-lap
// order, then the cars with only an identifier in car order.
std::array<std::array<std::string, 4>, run::kCars> carRecords(
    const run::RunModel& run, const standings::Standings& standings,
    const std::vector<std::string>& classes) {
  std::array<std::array<std::string, 4>, run::kCars> records;
  std::array<const CarStanding*, run::kCars + 1> standing{};
  for (const CarStanding& car : standings.cars) standing[static_cast<std::size_t>(car.car)] = &car;
  int unpressed = 0;
  for (int n = 1; n <= run::kCars; ++n) {
    if (!onFeed(run, standings, n)) continue;
    const CarStanding* car = standing[static_cast<std::size_t>(n)];
    const std::string number = std::to_string(n);
    const std::string name = standings::identifierText(run.setUp().identifier(n));
    const int carClass = classNumber(classes, run, n);
    auto& r = records[static_cast<std::size_t>(n - 1)];
    r[0] = competitorRecord(number, number, 0, "", name, "", carClass);
    r[1] = extendedCompetitorRecord(number, number, carClass, "", name, "", "");
    if (car == nullptr) {
      const int position = static_cast<int>(standings.cars.size()) + ++unpressed;
      r[2] = racePositionRecord(position, number, std::nullopt, 0);
      r[3] = bestLapPositionRecord(position, number, std::nullopt, 0);
      continue;
    }
    r[2] = racePositionRecord(car->racePosition, number,
                              car->laps > 0 ? std::optional<int>(car->laps) : std::nullopt,
                              car->total ? thousandthsOf(*car->total) : 0);
    r[3] = bestLapPositionRecord(car->bestLapPosition, number,
                                 car->bestLap > 0 ? std::optional<int>(car->bestLap) : std::nullopt,
                                 car->best ? thousandthsOf(*car->best) : 0);
  }
  return records;
}

}  // namespace

std::string Feed::update(const run::RunModel& run, standings::Standings standings,
                         const RunFacts& facts) {
  const bool newRun = known_ && (facts.journal != facts_.journal || run.started() != started_ ||
                                 run.startClock() != startClock_);
  standings_ = std::move(standings);
  facts_ = facts;
  known_ = true;
  started_ = run.started();
  startClock_ = run.startClock();
  classes_ = feedClasses(run, standings_);
  const std::string sessionText = runRecords();
  const auto records = carRecords(run, standings_, classes_);

  // The crossings that count, each car's, and which of them are new since the last update.
  struct Passing {
    run::Hundredths sinceStart;
    std::string record;
  };
  std::vector<Passing> passings;
  for (int n = 1; n <= run::kCars; ++n) {
    CarRecords& sent = cars_[static_cast<std::size_t>(n - 1)];
    const standings::CarResult* result = standings_.classification.result(n);
    const auto& presses = run.car(n).presses();
    std::vector<float> crossings;
    if (result != nullptr) {
      for (int i = 0; i < result->presses; ++i) crossings.push_back(presses[static_cast<std::size_t>(i)].clock);
    }
    std::size_t same = 0;
    while (!newRun && same < crossings.size() && same < sent.crossings.size() &&
           crossings[same] == sent.crossings[same]) {
      ++same;
    }
    int lapsBefore = 0;
    for (std::size_t i = 0; i < same; ++i) lapsBefore += presses[i].completedLap ? 1 : 0;
    const std::vector<run::Hundredths> laps = run::lapHundredths(run.car(n));
    for (std::size_t i = same; i < crossings.size(); ++i) {
      const run::Hundredths sinceStart = presses[i].sinceStart;
      long long lap = 0;
      if (presses[i].completedLap)
        lap = thousandthsOf(laps[static_cast<std::size_t>(lapsBefore++)]);
      passings.push_back({sinceStart, passingRecord(std::to_string(n), lap, thousandthsOf(sinceStart))});
    }
    sent.crossings = std::move(crossings);
  }
  std::stable_sort(passings.begin(), passings.end(),
                   [](const Passing& a, const Passing& b) { return a.sinceStart < b.sinceStart; });

  std::string text;
  if (newRun) {
    text += initRecord(thousandthsOf(run::clockHundredths(facts.clock)), protocolDate(facts.date));
  }
  if (newRun) {
    for (std::size_t i = 0; i < cars_.size(); ++i) {
      cars_[i].competitor = records[i][0];
      cars_[i].extended = records[i][1];
      cars_[i].race = records[i][2];
      cars_[i].practice = records[i][3];
    }
    sessionText_ = sessionText;
    text += refresh();
    return text;
  }
  if (sessionText != sessionText_) text += sessionText;
  sessionText_ = sessionText;
  // Each kind of record for every car whose record changed: a new competitor before its
  // passing, the positions after it.
  auto changed = [&](int kind) {
    for (std::size_t i = 0; i < cars_.size(); ++i) {
      std::string* sent[] = {&cars_[i].competitor, &cars_[i].extended, &cars_[i].race,
                             &cars_[i].practice};
      if (*sent[kind] != records[i][static_cast<std::size_t>(kind)]) {
        *sent[kind] = records[i][static_cast<std::size_t>(kind)];
        text += *sent[kind];
      }
    }
  };
  changed(0);
  changed(1);
  for (const Passing& passing : passings) text += passing.record;
  changed(2);
  changed(3);
  return text;
}

std::string Feed::runRecords() const {
  const run::Session& session = standings_.classification.session;
  long number = 0;
  if (standings::runStarted(standings_.state)) {
    const long seconds = static_cast<long>(run::clockHundredths(standings_.startClock) / 100);
    number = seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60;
  }
  char length[32];
  std::snprintf(length, sizeof length, "%.3f", static_cast<double>(standings_.trackLength));
  // A scoreboard shows the run's description as the session's name: the event's title first.
  const std::string description = facts_.title.empty()
                                      ? sessionDescription(session)
                                      : facts_.title + " - " + sessionDescription(session);
  std::string text = runRecord(number, description);
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    text += classRecord(static_cast<int>(i) + 1, classes_[i]);
  }
  return text + settingRecord("TRACKLENGTH", length);
}

std::string Feed::refresh() const {
  std::string text = runRecords();
  for (int kind = 0; kind < 4; ++kind) {
    for (const CarRecords& car : cars_) {
      const std::string* records[] = {&car.competitor, &car.extended, &car.race, &car.practice};
      text += *records[kind];
    }
  }
  return text;
}

std::string Feed::heartbeat(float clock) const {
  if (!standings::runStarted(standings_.state)) return "";
  const standings::SessionClock now = standings::sessionClock(standings_.classification, clock);
  const char* flag = "";
  switch (now.flag) {
    case standings::Flag::kGreen:
    case standings::Flag::kWhite:
      flag = "Green";
      break;
    case standings::Flag::kChequered:
    case standings::Flag::kEnded:
      flag = "Finish";
      break;
    case standings::Flag::kNone:
      break;
  }
  // Whole seconds: the time to go rounded up, so that 0 comes only once the time has passed.
  const long long toGo = now.timeToGo ? (*now.timeToGo + 99) / 100 : 0;
  return heartbeatRecord(now.lapsToGo.value_or(kNoLapsToGo), toGo,
                         run::clockHundredths(clock) / 100, now.elapsed / 100, flag);
}

}  // namespace korvelin::rmonitor
