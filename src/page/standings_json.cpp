#include "page/standings_json.hpp"

#include "page/standings_document.hpp"

#include <boost/json.hpp>
#include <charconv>
#include <cmath>

#include "run/hundredths.hpp"
#include "run/session.hpp"

namespace korvelin::page {
namespace {

namespace json = boost::json;
using standings::CarStanding;
using standings::Gap;
using standings::RunState;
using standings::Seconds;

// Seconds held as the exact quotient of their hundredths, which numberText writes with the
// two decimals at most that the hundredths have.
double secondsNumber(run::Hundredths hundredths) { return static_cast<double>(hundredths) / 100.0; }

json::value secondsField(const std::optional<Seconds>& seconds) {
  if (!seconds) return nullptr;
  return secondsNumber(seconds->hundredths);
}

// A clock value as the reading it was made from: the time of day to the hundredth.
json::value clockField(float clock) { return secondsNumber(run::clockHundredths(clock)); }

// The track length as the journal writes it: the shortest decimal that reads back as the same
// single, so 0.8 and not 0.800000011920929.
json::value lengthField(float length) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, length);
  double value = 0;
  std::from_chars(buffer, result.ptr, value);
  return value;
}

// A speed to the thousandth.
json::value speedField(const std::optional<double>& speed) {
  if (!speed) return nullptr;
  return std::round(*speed * 1000.0) / 1000.0;
}

std::string_view stateWord(RunState state) {
  switch (state) {
    case RunState::kWaiting:
      return "waiting";
    case RunState::kReady:
      return "ready";
    case RunState::kRunning:
      return "running";
    case RunState::kFinished:
      return "finished";
  }
  return "waiting";
}

// "gap": seconds at equal laps, "gap_laps": the laps behind; both empty for the leader.
void putGap(json::object& car, std::string_view name, const std::optional<Gap>& gap) {
  car[name] = gap && gap->laps == 0 ? secondsNumber(gap->seconds.hundredths) : json::value(nullptr);
  car[std::string(name) + "_laps"] = gap ? gap->laps : 0;
}

json::value optionalInt(bool present, std::int64_t value) {
  if (!present) return nullptr;
  return value;
}

}  // namespace

json::array carList(const CarStanding& car, CarList list, std::size_t from) {
  json::array out;
  switch (list) {
    case CarList::kLaps:
      for (std::size_t i = from; i < car.lapTimes.size(); ++i) {
        out.push_back(secondsNumber(car.lapTimes[i].hundredths));
      }
      break;
    case CarList::kFlags:
      // The suspect marks as the CSV's mark column words them, "" for none.
      for (std::size_t i = from; i < car.lapFlags.size(); ++i) {
        out.push_back(json::string(run::lapFlagWord(car.lapFlags[i])));
      }
      break;
    case CarList::kPositions:
      for (std::size_t i = from; i < car.lapPositions.size(); ++i) out.push_back(car.lapPositions[i]);
      break;
    case CarList::kStints:
      for (std::size_t i = from; i < car.stints.stints.size(); ++i) {
        const standings::Stint& stint = car.stints.stints[i];
        json::object o;
        o["stint"] = stint.number;
        o["driver"] = stint.driver.empty() ? json::value(nullptr) : json::value(stint.driver);
        o["out"] = secondsNumber(stint.out.hundredths);
        o["in"] = secondsField(stint.in);
        o["pit_in"] = stint.endsInPit;
        o["time"] = secondsField(stint.time);
        o["laps"] = stint.laps;
        o["best"] = secondsField(stint.best);
        o["average"] = secondsField(stint.average);
        o["pit_time"] = secondsField(stint.pitTime);
        out.push_back(std::move(o));
      }
      break;
  }
  return out;
}

std::string_view kindWord(run::SessionKind kind) {
  switch (kind) {
    case run::SessionKind::kTimedRace:
      return "time";
    case run::SessionKind::kLapRace:
      return "laps";
    case run::SessionKind::kPractice:
      break;
  }
  return "practice";
}

std::string_view flagWord(standings::Flag flag) {
  switch (flag) {
    case standings::Flag::kGreen:
      return "green";
    case standings::Flag::kWhite:
      return "white";
    case standings::Flag::kChequered:
      return "chequered";
    case standings::Flag::kEnded:
      return "ended";
    case standings::Flag::kNone:
      break;
  }
  return "none";
}

namespace {

// A team race's entry, and race control's penalties once it has decided anything: members
// that stay from the first document on, so that a change never has to take one away.
void putTeamRace(json::object& o, const CarStanding& car, const standings::Standings& standings) {
  if (standings.teamRace) {
    o["team"] = car.team.empty() ? json::value(nullptr) : json::value(car.team);
    o["class"] = car.carClass.empty() ? json::value(nullptr) : json::value(car.carClass);
    o["driver"] = car.driver.empty() ? json::value(nullptr) : json::value(car.driver);
  }
  if (!standings.classes.empty()) {
    o["class_position"] = optionalInt(car.classPosition > 0, car.classPosition);
  }
  if (standings.decided) {
    json::array penalties;
    for (const standings::PenaltyShown& p : car.penalties) {
      json::object one;
      one["decision"] = p.decision;
      one["penalty"] = p.word;
      one["reason"] = p.reason;
      penalties.push_back(std::move(one));
    }
    o["penalties"] = std::move(penalties);
    o["time_added"] = secondsField(car.timeAdded);
    o["laps_deducted"] = car.lapsDeducted;
    o["disqualified"] = car.disqualified;
    o["stop_gos_owed"] = car.stopGosOwed;
  }
}

json::object carObject(const CarStanding& car, const standings::Standings& standings, bool lists,
                       bool marks) {
  json::object o;
  o["position"] = car.position;
  o["car"] = car.car;
  o["identifier"] = car.identifier;
  o["race_position"] = car.racePosition;
  o["best_position"] = car.bestLapPosition;
  o["laps"] = car.laps;
  o["total"] = secondsField(car.total);
  o["last"] = secondsField(car.last);
  o["best"] = secondsField(car.best);
  o["best_lap"] = optionalInt(car.bestLap > 0, car.bestLap);
  o["average"] = secondsField(car.average);
  putGap(o, "gap", car.gap);
  putGap(o, "interval", car.interval);
  o["running_since"] = car.runningSince ? clockField(*car.runningSince) : json::value(nullptr);
  o["best_speed"] = speedField(car.bestSpeed);
  o["finished"] = car.finished;
  o["finish_clock"] = car.finishClock ? clockField(*car.finishClock) : json::value(nullptr);
  putTeamRace(o, car, standings);
  o["in_pit"] = car.stints.inPit;
  o["pit_since"] = car.stints.pitSince ? clockField(*car.stints.pitSince) : json::value(nullptr);
  o["stops"] = car.stints.stops;
  // The stint going on, or the last one: its number and where it began.
  if (car.stints.stints.empty()) {
    o["stint"] = nullptr;
    o["stint_out"] = nullptr;
  } else {
    o["stint"] = car.stints.stints.back().number;
    o["stint_out"] = secondsNumber(car.stints.stints.back().out.hundredths);
  }
  if (lists) {
    for (const CarList list : kCarLists) {
      // The results sheet leaves the operator's marks out unless asked for them.
      if (list == CarList::kFlags && !marks) continue;
      o[carListName(list)] = carList(car, list, 0);
    }
  }
  return o;
}


// The session's kind and length, its flag and what is left of it at clock.
void putSession(json::object& document, const standings::Standings& standings, float clock) {
  const standings::Classification& classification = standings.classification;
  const run::Session& session = classification.session;
  const standings::SessionClock now = standings::sessionClock(classification, clock);
  const bool timed = session.kind == run::SessionKind::kTimedRace;
  const bool laps = session.kind == run::SessionKind::kLapRace;
  json::object s;
  s["kind"] = kindWord(session.kind);
  s["length"] = session.kind == run::SessionKind::kPractice
                    ? json::value(nullptr)
                    : json::value(run::raceLengthText(session));
  s["seconds"] = optionalInt(timed, session.seconds);
  s["laps"] = optionalInt(laps, session.laps);
  document["session"] = std::move(s);
  document["flag"] = flagWord(now.flag);
  document["laps_to_go"] = optionalInt(now.lapsToGo.has_value(), now.lapsToGo.value_or(0));
  document["time_to_go"] =
      now.timeToGo ? json::value(secondsNumber(*now.timeToGo)) : json::value(nullptr);
  document["winner"] = optionalInt(classification.chequered, classification.winner);
}

// The classes on track, each with its cars and its winner, with more than one; left out
// otherwise, as the entries decide it before F9.
void putClasses(json::object& document, const standings::Standings& standings) {
  if (standings.classes.empty()) return;
  json::array classes;
  for (const standings::ClassStanding& c : standings.classes) {
    json::object one;
    one["name"] = c.name;
    one["cars"] = c.cars;
    one["winner"] = optionalInt(c.winner > 0, c.winner);
    classes.push_back(std::move(one));
  }
  document["classes"] = std::move(classes);
}

// A team race's breaches of its rules, for race control; left out of other runs' documents.
void putBreaches(json::object& document, const standings::Standings& standings) {
  if (!standings.teamRace) return;
  json::array breaches;
  for (const standings::Breach& b : standings.breaches) {
    json::object one;
    one["kind"] = standings::breachWord(b.kind);
    one["car"] = b.car;
    one["team"] = b.team;
    one["driver"] = b.driver.empty() ? json::value(nullptr) : json::value(b.driver);
    one["stint"] = optionalInt(b.stint > 0, b.stint);
    one["from"] = secondsNumber(b.from.hundredths);
    one["to"] = secondsField(b.to);
    one["time"] = secondsField(b.time);
    one["limit"] = secondsField(b.limit);
    one["by"] = secondsField(b.by);
    const bool stops = b.kind == standings::BreachKind::kTooFewStops;
    one["stops"] = optionalInt(stops, b.stops);
    one["required"] = optionalInt(stops, b.required);
    breaches.push_back(std::move(one));
  }
  document["breaches"] = std::move(breaches);
}

// Writes value in the order its members were put, strings escaped by the library, every
// number through numberText.
void write(std::string& out, const json::value& value) {
  switch (value.kind()) {
    case json::kind::object: {
      out += '{';
      bool first = true;
      for (const auto& member : value.get_object()) {
        if (!first) out += ',';
        first = false;
        out += json::serialize(json::string_view(member.key()));
        out += ':';
        write(out, member.value());
      }
      out += '}';
      return;
    }
    case json::kind::array: {
      out += '[';
      bool first = true;
      for (const json::value& element : value.get_array()) {
        if (!first) out += ',';
        first = false;
        write(out, element);
      }
      out += ']';
      return;
    }
    case json::kind::string:
      out += json::serialize(value.get_string());
      return;
    case json::kind::double_:
      out += numberText(value.get_double());
      return;
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::bool_:
    case json::kind::null:
      out += json::serialize(value);
      return;
  }
}

// '<', '>' and '&' stand only inside strings, where their \u escapes mean the same.
std::string escapedForHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

}  // namespace

std::string documentText(const json::value& value) {
  std::string out;
  write(out, value);
  return escapedForHtml(out);
}

std::string numberText(double value) {
  if (!std::isfinite(value)) return "null";
  // The shortest digits that read back as the same double: written out, 72.34 and not
  // Boost.JSON's 7.234E1, where they are few; far from 1, as 3e+38, where written out they
  // would be the double's whole binary expansion.
  const double magnitude = std::fabs(value);
  const bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e15);
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  if (result.ec != std::errc()) return "null";
  return std::string(buffer, result.ptr);
}

std::string jsonString(std::string_view text) {
  return escapedForHtml(json::serialize(json::string_view(text.data(), text.size())));
}

std::string standingsJson(const standings::Standings& standings, const DocumentInfo& info) {
  return documentText(standingsDocument(standings, info, true));
}

json::object standingsDocument(const standings::Standings& standings, const DocumentInfo& info,
                               bool lists) {
  json::object document;
  document["format"] = kJsonFormat;
  document["version"] = kJsonVersion;
  document["journal"] = info.journal.empty() ? json::value(nullptr) : json::value(info.journal);
  document["date"] = info.date.empty() ? json::value(nullptr) : json::value(info.date);
  document["title"] = info.title.empty() ? json::value(nullptr) : json::value(info.title);
  // Only a server with the day's programme says anything of it: a run's own document stays
  // as it was.
  if (info.day) {
    const auto nameOrNull = [](const std::string& name) {
      return name.empty() ? json::value(nullptr) : json::value(name);
    };
    document["meeting"] = json::object{{"name", nameOrNull(info.day->meeting)},
                                       {"on", nameOrNull(info.day->on)},
                                       {"next", nameOrNull(info.day->next)},
                                       {"sheet", "/meeting"}};
  }
  document["state"] = stateWord(standings.state);
  document["units"] = standings.metric ? "metric" : "english";
  document["track_length"] = lengthField(standings.trackLength);
  document["elapsed"] = secondsNumber(standings::elapsedSinceStart(standings, info.clock));
  document["clock"] = clockField(info.clock);
  const bool started = standings::runStarted(standings.state);
  document["start_clock"] = started ? clockField(standings.startClock) : json::value(nullptr);
  document["finish_clock"] =
      standings.finishClock ? clockField(*standings.finishClock) : json::value(nullptr);
  putSession(document, standings, info.clock);
  putClasses(document, standings);
  json::array cars;
  for (const CarStanding& car : standings.cars) cars.push_back(carObject(car, standings, lists, info.marks));
  document["cars"] = std::move(cars);
  putBreaches(document, standings);
  return document;
}

}  // namespace korvelin::page
