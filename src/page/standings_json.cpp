#include "page/standings_json.hpp"

#include <charconv>
#include <cstdio>

#include "run/session.hpp"

namespace korvelin::page {
namespace {

using standings::CarStanding;
using standings::Gap;
using standings::RunState;
using standings::Seconds;

// The shortest text that reads back as the same single: clock values and the track length.
std::string floatText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string fixedText(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string secondsField(const std::optional<Seconds>& seconds) {
  return seconds ? seconds->text : "null";
}

std::string_view stateWord(RunState state) {
  switch (state) {
    case RunState::kWaiting:
      return "waiting";
    case RunState::kRunning:
      return "running";
    case RunState::kFinished:
      return "finished";
  }
  return "waiting";
}

// "gap": seconds at equal laps, "gap_laps": the laps behind; both empty for the leader.
void appendGap(std::string& json, std::string_view name, const std::optional<Gap>& gap) {
  json += ",\"";
  json += name;
  json += "\":";
  json += gap && gap->laps == 0 ? gap->seconds.text : "null";
  json += ",\"";
  json += name;
  json += "_laps\":";
  json += std::to_string(gap ? gap->laps : 0);
}

void appendCar(std::string& json, const CarStanding& car) {
  json += "{\"position\":" + std::to_string(car.position);
  json += ",\"car\":" + std::to_string(car.car);
  json += ",\"identifier\":" + jsonString(car.identifier);
  json += ",\"race_position\":" + std::to_string(car.racePosition);
  json += ",\"best_position\":" + std::to_string(car.bestLapPosition);
  json += ",\"laps\":" + std::to_string(car.laps);
  json += ",\"total\":" + secondsField(car.total);
  json += ",\"last\":" + secondsField(car.last);
  json += ",\"best\":" + secondsField(car.best);
  json += ",\"best_lap\":" + (car.bestLap > 0 ? std::to_string(car.bestLap) : "null");
  json += ",\"average\":" + secondsField(car.average);
  appendGap(json, "gap", car.gap);
  appendGap(json, "interval", car.interval);
  json += ",\"running_since\":" + (car.runningSince ? floatText(*car.runningSince) : "null");
  json += ",\"best_speed\":" + (car.bestSpeed ? fixedText(*car.bestSpeed, 3) : "null");
  json += ",\"finished\":";
  json += car.finished ? "true" : "false";
  json += ",\"finish_clock\":" + (car.finishClock ? floatText(*car.finishClock) : "null");
  json += ",\"laps_list\":[";
  for (std::size_t i = 0; i < car.lapTimes.size(); ++i) {
    if (i > 0) json += ',';
    json += car.lapTimes[i].text;
  }
  // The suspect marks as the CSV's flag column words them, "" for none.
  json += "],\"lap_flags\":[";
  for (std::size_t i = 0; i < car.lapFlags.size(); ++i) {
    if (i > 0) json += ',';
    json += jsonString(run::lapFlagWord(car.lapFlags[i]));
  }
  json += "],\"positions\":[";
  for (std::size_t i = 0; i < car.lapPositions.size(); ++i) {
    if (i > 0) json += ',';
    json += std::to_string(car.lapPositions[i]);
  }
  json += "]}";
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

// The session's kind and length, its flag and what is left of it at clock.
void appendSession(std::string& json, const standings::Standings& standings, float clock) {
  const standings::Classification& classification = standings.classification;
  const run::Session& session = classification.session;
  const standings::SessionClock now = standings::sessionClock(classification, clock);
  json += ",\"session\":{\"kind\":";
  json += jsonString(kindWord(session.kind));
  json += ",\"length\":" + (session.kind == run::SessionKind::kPractice
                                 ? std::string("null")
                                 : jsonString(run::raceLengthText(session)));
  json += ",\"seconds\":" +
          (session.kind == run::SessionKind::kTimedRace ? std::to_string(session.seconds) : "null");
  json += ",\"laps\":" +
          (session.kind == run::SessionKind::kLapRace ? std::to_string(session.laps) : "null");
  json += "},\"flag\":";
  json += jsonString(flagWord(now.flag));
  json += ",\"laps_to_go\":" + (now.lapsToGo ? std::to_string(*now.lapsToGo) : "null");
  json += ",\"time_to_go\":" + (now.secondsToGo ? fixedText(*now.secondsToGo, 3) : "null");
  json += ",\"winner\":" +
          (classification.chequered ? std::to_string(classification.winner) : "null");
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string json = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      default:
        if (byte < 0x20 || ch == '<' || ch == '>' || ch == '&') {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          json += escape;
        } else {
          json += ch;
        }
    }
  }
  json += '"';
  return json;
}

std::string standingsJson(const standings::Standings& standings, const DocumentInfo& info) {
  std::string json = "{\"format\":" + jsonString(kJsonFormat);
  json += ",\"version\":" + std::to_string(kJsonVersion);
  json += ",\"journal\":" + (info.journal.empty() ? "null" : jsonString(info.journal));
  json += ",\"date\":" + (info.date.empty() ? "null" : jsonString(info.date));
  json += ",\"state\":";
  json += jsonString(stateWord(standings.state));
  json += ",\"units\":";
  json += standings.metric ? "\"metric\"" : "\"english\"";
  json += ",\"track_length\":" + floatText(standings.trackLength);
  json += ",\"elapsed\":" + fixedText(standings::secondsSinceStart(standings, info.clock), 3);
  json += ",\"clock\":" + floatText(info.clock);
  const bool started = standings.state != RunState::kWaiting;
  json += ",\"start_clock\":" + (started ? floatText(standings.startClock) : "null");
  json += ",\"finish_clock\":" +
          (standings.finishClock ? floatText(*standings.finishClock) : "null");
  appendSession(json, standings, info.clock);
  json += ",\"cars\":[";
  for (std::size_t i = 0; i < standings.cars.size(); ++i) {
    if (i > 0) json += ',';
    appendCar(json, standings.cars[i]);
  }
  json += "]}";
  return json;
}

}  // namespace korvelin::page
