/*
 * Works out which rules each car has broken from its stints, the race's set-up and race control's
 * decisions. ruleBreaches checks each stint's length and the stop after it, then, once the car is
 * done, its drivers' times and its number of stops. Stops that serve a stop-and-go are taken off
 * that number, which needs decisionTimes to put the decisions on the same scale as the stints.
 * That scale is hundredths since F9; limits are set in seconds and go through hundredthsOf before
 * they are compared.
 */
#include "standings/race_rules.hpp"

#include <algorithm>
#include <cstddef>

namespace korvelin::standings {
namespace {

constexpr run::Hundredths kHundredthsPerDay = run::Hundredths{86400} * 100;

// Converts before multiplying, so the product is worked out in run::Hundredths.
run::Hundredths hundredthsOf(int seconds) { return run::Hundredths{seconds} * 100; }

// Seconds since midnight of an HH:MM:SS text; none for another text.
std::optional<int> secondsOfDay(const std::string& text) {
  // The exact length keeps the indexing below in bounds: the last field starts at 6 and its second
  // digit is at 7.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  int fields[3] = {0, 0, 0};
  for (int f = 0; f < 3; ++f) {
    const char tens = text[static_cast<std::size_t>(3 * f)];
    const char ones = text[static_cast<std::size_t>(3 * f + 1)];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
    // 10:05:30 gives the fields 10, 5 and 30, and so 36000 + 300 + 30 = 36330.
    fields[f] = (tens - '0') * 10 + (ones - '0');
  }
  return fields[0] * 3600 + fields[1] * 60 + fields[2];
}

// The stop that ended stint index: its entry, and its exit when the car left the pit lane.
struct Stop {
  run::Hundredths entry = 0;
  std::optional<run::Hundredths> exit;
};

// The exit is the next stint's start, so a stop with no stint after it has an entry only. The
// index must be that of an existing stint. None means the stint is still going or did not end in
// the pits.
std::optional<Stop> stopAfter(const CarStints& stints, std::size_t index) {
  const Stint& stint = stints.stints[index];
  if (!stint.endsInPit || !stint.in) return std::nullopt;
  Stop stop;
  stop.entry = stint.in->hundredths;
  if (index + 1 < stints.stints.size()) stop.exit = stints.stints[index + 1].out.hundredths;
  return stop;
}

// Each driver's time at the wheel of car, the stints that have ended: the entry's drivers in
// their planned order, those who never drove among them, then any other race control named.
std::vector<DriveTime> timesAtTheWheel(const run::Entry& entry, const CarStints& stints,
                                       const decisions::Decisions& decisions, int car) {
  std::vector<DriveTime> times;
  // Starting every planned driver at zero is what lets ruleBreaches report one who never drove.
  for (const std::string& driver : entry.drivers) times.push_back({driver, secondsOf(0)});
  for (const Stint& stint : stints.stints) {
    const std::string driver = stintDriver(entry, decisions, car, stint.number);
    // A stint with no known driver counts towards nobody's time.
    if (driver.empty()) continue;
    auto it = std::find_if(times.begin(), times.end(),
                           [&driver](const DriveTime& t) { return t.driver == driver; });
    // Inserting can move the vector's elements, so the iterator is taken anew from insert before
    // it is used.
    if (it == times.end()) it = times.insert(times.end(), {driver, secondsOf(0)});
    if (stint.time) it->time = secondsOf(it->time.hundredths + stint.time->hundredths);
  }
  return times;
}

}  // namespace

// There is no default case, so a compiler that checks enum switches can point out a kind left out.
// kPitsClosed leaves the switch so that the function ends in a return.
std::string_view breachWord(BreachKind kind) {
  switch (kind) {
    case BreachKind::kShortStop:
      return "short_stop";
    case BreachKind::kLongStint:
      return "long_stint";
    case BreachKind::kShortDrive:
      return "short_drive";
    case BreachKind::kTooFewStops:
      return "too_few_stops";
    case BreachKind::kPitsClosed:
      break;
  }
  return "pits_closed";
}

// The opening period applies to every kind of session, the closing one only to a timed race. In a
// race of 3600 s with the last 600 s closed, an entry at 300000 hundredths is already too late and
// one at 299999 is not.
bool pitsClosed(const run::RaceRules& rules, const run::Session& session, run::Hundredths since) {
  if (since < hundredthsOf(rules.pitsClosedFirstSeconds)) return true;
  // Without the test for 0, a race with no closing period would count entries after its time has
  // run out as made with the pits closed.
  if (session.kind != run::SessionKind::kTimedRace || rules.pitsClosedLastSeconds == 0)
    return false;
  return since >= hundredthsOf(session.seconds - rules.pitsClosedLastSeconds);
}

// A stop of exactly the minimum is long enough, and a stop still open does not qualify. Only the
// entry is held against the closed periods; the car may leave during one.
bool stopMeetsRules(const CarStints& stints, std::size_t index, const run::RaceRules& rules,
                    const run::Session& session) {
  const std::optional<Stop> stop = stopAfter(stints, index);
  if (!stop || !stop->exit) return false;
  if (*stop->exit - stop->entry < hundredthsOf(rules.minimumPitSeconds)) return false;
  return !pitsClosed(rules, session, stop->entry);
}

// Gives one time per decision, in their order, so that the decision numbered n is at index n - 1;
// stopGoStops relies on this.
std::vector<run::Hundredths> decisionTimes(const decisions::Decisions& decisions,
                                           float startClock) {
  std::vector<run::Hundredths> times;
  times.reserve(decisions.all().size());
  const auto start = static_cast<run::Hundredths>(run::hundredthsBetween(startClock, 0.0f));
  for (const decisions::Decision& d : decisions.all()) {
    const std::optional<int> ofDay = secondsOfDay(d.timeOfDay);
    // A decision whose time cannot be read takes the time of the one before it, or 0 if it is the
    // first.
    run::Hundredths at = times.empty() ? 0 : times.back();
    if (ofDay) {
      // The remainder of a negative number is negative in C++, hence the added day. With F9 at
      // 23:50:00, a decision at 00:10:00 gives 60000 - 8580000 = -8520000, and a day more makes
      // 120000, which is 20 minutes.
      at = ((hundredthsOf(*ofDay) - start) % kHundredthsPerDay + kHundredthsPerDay) %
           kHundredthsPerDay;
      // Decisions are made in order; one more than half a day before the one before it
      // was made a day later, while a clock set back a little leaves it where it reads.
      while (!times.empty() && at + kHundredthsPerDay / 2 < times.back()) at += kHundredthsPerDay;
    }
    times.push_back(at);
  }
  return times;
}

// Pairs each stop-and-go in force with the first unused stop that was entered no earlier than the
// penalty was given and meets the rules. The result holds the numbers of the stints those stops
// ended; penalties not yet served add nothing to it.
std::vector<int> stopGoStops(const CarStints& stints, int car,
                             const decisions::Decisions& decisions,
                             const std::vector<run::Hundredths>& times, const run::RaceRules& rules,
                             const run::Session& session) {
  std::vector<int> served;
  std::size_t next = 0;  // The first stint whose stop may yet serve one.
  for (const decisions::Decision* d : decisions.penaltiesOf(car)) {
    if (d->kind != decisions::Kind::kStopGo) continue;
    const run::Hundredths given = times[static_cast<std::size_t>(d->number - 1)];
    for (; next < stints.stints.size(); ++next) {
      const std::optional<Stop> stop = stopAfter(stints, next);
      if (!stop || stop->entry < given || !stopMeetsRules(stints, next, rules, session)) continue;
      served.push_back(stints.stints[next].number);
      // The break skips the loop's own increment, so without this the same stop would serve the
      // next penalty as well.
      ++next;
      break;
    }
  }
  return served;
}

// Race control's name for the stint comes first, then the planned order, starting again after its
// last driver: with three drivers, stint 4 gives index 3 % 3 = 0, the first. Stints count from 1.
// The result is empty when neither source has a name.
std::string stintDriver(const run::Entry& entry, const decisions::Decisions& decisions, int car,
                        int stint) {
  std::optional<std::string> named = decisions.driverOf(car, stint);
  if (named) return std::move(*named);
  if (entry.drivers.empty()) return {};
  return entry.drivers[static_cast<std::size_t>(stint - 1) % entry.drivers.size()];
}

// A last stint that ended in the pits counts as ended only once its stop has a time; until then
// the car may still come out again.
bool stintsEnded(const CarStints& stints) {
  if (stints.stints.empty()) return false;
  const Stint& last = stints.stints.back();
  return last.in && (!last.endsInPit || last.pitTime);
}

std::vector<Breach> ruleBreaches(const std::array<CarStints, run::kCars>& stints,
                                 const run::SetUp& setUp, const decisions::Decisions& decisions,
                                 float startClock) {
  std::vector<Breach> breaches;
  const run::RaceRules& rules = setUp.rules;
  const run::Session& session = setUp.session;
  const std::vector<run::Hundredths> times = decisionTimes(decisions, startClock);
  for (int car = 1; car <= run::kCars; ++car) {
    const run::Entry& entry = setUp.entry(car);
    const CarStints& mine = stints[static_cast<std::size_t>(car - 1)];
    if (!entry.entered() || mine.stints.empty()) continue;
    // Fills in what all breaches share. Stint 0 marks a breach of the whole race rather than of
    // one stint.
    auto breach = [&](BreachKind kind, const std::string& driver, int stint) {
      Breach b;
      b.kind = kind;
      b.car = car;
      b.team = entry.team;
      b.driver = driver;
      b.stint = stint;
      return b;
    };
    for (std::size_t i = 0; i < mine.stints.size(); ++i) {
      const Stint& stint = mine.stints[i];
      const std::string driver = stintDriver(entry, decisions, car, stint.number);
      // A maximum of 0 means no limit, and a stint of exactly the maximum is allowed. With a limit
      // of 3600 s, a stint of 361250 hundredths is over by 1250.
      if (rules.maximumStintSeconds > 0 && stint.time &&
          stint.time->hundredths > hundredthsOf(rules.maximumStintSeconds)) {
        Breach b = breach(BreachKind::kLongStint, driver, stint.number);
        b.from = stint.out;
        b.to = stint.in;
        b.time = stint.time;
        b.limit = secondsOf(hundredthsOf(rules.maximumStintSeconds));
        b.by = secondsOf(stint.time->hundredths - b.limit->hundredths);
        breaches.push_back(std::move(b));
      }
      const std::optional<Stop> stop = stopAfter(mine, i);
      if (!stop) continue;
      // This check and the one for a short stop are separate, so one stop can give two breaches.
      if (pitsClosed(rules, session, stop->entry)) {
        Breach b = breach(BreachKind::kPitsClosed, driver, stint.number);
        b.from = secondsOf(stop->entry);
        if (stop->exit) b.to = secondsOf(*stop->exit);
        breaches.push_back(std::move(b));
      }
      // A stop still open at the flag is no stop the car came out of too soon.
      if (stop->exit && *stop->exit - stop->entry < hundredthsOf(rules.minimumPitSeconds)) {
        Breach b = breach(BreachKind::kShortStop, driver, stint.number);
        b.from = secondsOf(stop->entry);
        b.to = secondsOf(*stop->exit);
        b.time = secondsOf(*stop->exit - stop->entry);
        b.limit = secondsOf(hundredthsOf(rules.minimumPitSeconds));
        b.by = secondsOf(b.limit->hundredths - b.time->hundredths);
        breaches.push_back(std::move(b));
      }
    }
    // Totals can still grow while the car is racing, so too little driving or too few stops are
    // judged only when it is done.
    if (!stintsEnded(mine)) continue;
    const Stint& last = mine.stints.back();
    // The car's flag: its finish, or F10; a stop open then ends there too.
    const run::Hundredths flag =
        last.in->hundredths + (last.pitTime ? last.pitTime->hundredths : 0);
    if (rules.minimumDriveSeconds > 0) {
      // Goes over the planned drivers as well as those named, so one with no time at all falls
      // short by the whole minimum.
      for (const DriveTime& drive : timesAtTheWheel(entry, mine, decisions, car)) {
        if (drive.time.hundredths >= hundredthsOf(rules.minimumDriveSeconds)) continue;
        Breach b = breach(BreachKind::kShortDrive, drive.driver, 0);
        b.from = secondsOf(flag);
        b.time = drive.time;
        b.limit = secondsOf(hundredthsOf(rules.minimumDriveSeconds));
        b.by = secondsOf(b.limit->hundredths - drive.time.hundredths);
        breaches.push_back(std::move(b));
      }
    }
    const int served =
        static_cast<int>(stopGoStops(mine, car, decisions, times, rules, session).size());
    // A stop that served a penalty does not count as a mandatory one: with four stops, one of them
    // serving a stop-and-go, and four required, the breach shows 3 of 4.
    if (mine.stops - served < rules.mandatoryStops) {
      Breach b = breach(BreachKind::kTooFewStops, {}, 0);
      b.from = secondsOf(flag);
      b.stops = mine.stops - served;
      b.required = rules.mandatoryStops;
      breaches.push_back(std::move(b));
    }
  }
  return breaches;
}

}  // namespace korvelin::standings
