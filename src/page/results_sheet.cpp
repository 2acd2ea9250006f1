#include "page/results_sheet.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "page/html_text.hpp"
#include "journal/journal_name.hpp"
#include "page/pages.hpp"
#include "page/standings_json.hpp"
#include "run/hundredths.hpp"
#include "run/lap_flags.hpp"
#include "standings/standings.hpp"
#include "standings/stints.hpp"

namespace korvelin::page {
namespace {

using standings::CarStanding;
using standings::RunState;

// The page's script shows every one of these texts the same way; the sheet writes them into
// its HTML so that it reads where no script runs (a mail preview, a file viewer, an archive).

std::string html(std::string_view text) { return htmlText(text); }

std::string twoDigits(long long n) {
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", n);
  return text;
}

// 7234 hundredths -> "1:12.34"; under a minute "12.34".
std::string lapText(run::Hundredths t) {
  const long long minutes = t / 6000;
  const long long seconds = t / 100 % 60;
  const std::string whole = minutes > 0 ? std::to_string(minutes) + ":" + twoDigits(seconds)
                                        : std::to_string(seconds);
  return whole + "." + twoDigits(t % 100);
}

std::string lapText(const std::optional<standings::Seconds>& seconds) {
  return seconds ? lapText(seconds->hundredths) : std::string();
}

// Whole seconds as H:MM:SS or M:SS, as a clock shows them.
std::string clockText(long long t) {
  if (t < 0) t = 0;
  const long long hours = t / 3600;
  const long long minutes = t / 60 % 60;
  return (hours > 0 ? std::to_string(hours) + ":" + twoDigits(minutes) : std::to_string(minutes)) +
         ":" + twoDigits(t % 60);
}

std::string timeOfDay(float clock) {
  const long long t = run::clockHundredths(clock) / 100;
  return twoDigits(t / 3600) + ":" + twoDigits(t / 60 % 60) + ":" + twoDigits(t % 60);
}

std::string gapText(const std::optional<standings::Gap>& gap) {
  if (!gap) return "";
  if (gap->laps > 0) return "+" + std::to_string(gap->laps) + (gap->laps == 1 ? " lap" : " laps");
  return "+" + lapText(gap->seconds.hundredths);
}

std::string sessionText(const run::Session& session) {
  switch (session.kind) {
    case run::SessionKind::kLapRace:
      return std::to_string(session.laps) + "-lap race";
    case run::SessionKind::kTimedRace:
      if (session.seconds % 3600 == 0) return std::to_string(session.seconds / 3600) + "-hour race";
      if (session.seconds % 60 == 0) return std::to_string(session.seconds / 60) + "-minute race";
      return std::to_string(session.seconds) + "-second race";
    case run::SessionKind::kPractice:
      break;
  }
  return "Practice";
}

// The flag's word in the document and its words on the page.
std::pair<std::string, std::string> flagTexts(standings::Flag flag) {
  switch (flag) {
    case standings::Flag::kGreen:
      return {std::string(flagWord(flag)), "Green flag"};
    case standings::Flag::kWhite:
      return {std::string(flagWord(flag)), "White flag: last lap"};
    case standings::Flag::kChequered:
      return {std::string(flagWord(flag)), "Chequered flag"};
    case standings::Flag::kEnded:
      return {std::string(flagWord(flag)), "Session ended"};
    case standings::Flag::kNone:
      break;
  }
  return {std::string(flagWord(flag)), ""};
}

std::string classifiedText(run::SessionKind kind) {
  if (kind == run::SessionKind::kPractice) {
    return "Classified by best lap, the one set first ahead at equal times; cars without a lap "
           "last.";
  }
  return std::string(
             "Classified by laps, then by the crossing of the line at the last of them. The "
             "chequered flag falls ") +
         (kind == run::SessionKind::kTimedRace
              ? "at the leader's first crossing once the time has run out"
              : "at the leader's last lap") +
         "; every other car finishes at its next crossing, and laps after a car's finish do not "
         "count.";
}

// The track's length as the document gives it: the shortest decimal of the single.
std::string lengthText(float length) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, length);
  return std::string(buffer, result.ptr);
}

std::string metaText(const standings::Standings& standings, const std::string& journalName,
                     const std::string& date) {
  std::string meta;
  auto add = [&meta](const std::string& part) { meta += (meta.empty() ? "" : " \u00b7 ") + part; };
  if (!date.empty()) add(date);
  if (standings.state != RunState::kWaiting) add("started " + timeOfDay(standings.startClock));
  add(standings.metric ? "metric" : "English units");
  if (standings.trackLength > 0) {
    add("track " + lengthText(standings.trackLength) + (standings.metric ? " km" : " mi"));
  }
  if (!journalName.empty()) add(journalName);
  return meta;
}

std::string cell(std::string_view field, const std::string& text) {
  return "<td data-field=\"" + std::string(field) + "\">" + html(text) + "</td>";
}

// A penalty as race control gave it, in words: "#1 +10 s: Unsafe release".
std::string penaltyText(const standings::PenaltyShown& penalty, bool owed) {
  std::string text = "#" + std::to_string(penalty.decision) + " ";
  if (penalty.word == "stop-go") {
    text += owed ? "stop-and-go, owed" : "stop-and-go";
  } else if (penalty.word == "dsq") {
    text += "disqualified";
  } else if (penalty.word.starts_with('-')) {
    text += penalty.word + (penalty.word == "-1" ? " lap" : " laps");
  } else {
    text += penalty.word + " s";
  }
  return penalty.reason.empty() ? text : text + ": " + penalty.reason;
}

// The teams and penalties table's row of car: the position after the penalties, the team
// whole, its class, its driver and stint, the laps it is classified on and its penalties.
std::string raceControlRowHtml(const CarStanding& car) {
  std::string penalties;
  for (const standings::PenaltyShown& p : car.penalties) {
    penalties += (penalties.empty() ? "" : "; ") + penaltyText(p, car.stopGosOwed > 0);
  }
  std::string row = "<tr data-car=\"" + std::to_string(car.car) + "\">";
  row += cell("position", car.disqualified ? "DSQ" : std::to_string(car.position));
  row += "<td data-field=\"car\"><span>" + std::to_string(car.car) + "</span></td>";
  row += cell("team", car.team.empty() ? car.identifier : car.team);
  row += cell("class", car.carClass);
  row += cell("driver", car.driver);
  row += cell("stint", car.stint > 0 ? std::to_string(car.stint) : std::string());
  const int laps = car.laps > car.lapsDeducted ? car.laps - car.lapsDeducted : 0;
  row += cell("classified_laps", std::to_string(laps));
  row += cell("penalties", penalties);
  return row + "</tr>";
}

// A breach of the rules in words, as the page's script words it: "Stop under the minimum:
// 50.00 of 1:00.00, 10.00 short".
std::string breachText(const standings::Breach& b) {
  auto measured = [&b](const char* what, const char* beyond) {
    return std::string(what) + ": " + lapText(b.time) + " of " + lapText(b.limit) + ", " +
           lapText(b.by) + " " + beyond;
  };
  switch (b.kind) {
    case standings::BreachKind::kShortStop:
      return measured("Stop under the minimum", "short");
    case standings::BreachKind::kLongStint:
      return measured("Stint over the maximum", "over");
    case standings::BreachKind::kShortDrive:
      return measured("Drive time under the minimum", "short");
    case standings::BreachKind::kTooFewStops:
      return "Too few stops: " + std::to_string(b.stops) + " of " + std::to_string(b.required);
    case standings::BreachKind::kPitsClosed:
      break;
  }
  return "Stop while the pit lane is shut";
}

// The breaches table's row of a breach: the car, its team, the driver and stint it names,
// what rule it breaks and by how much, and from when to when since F9.
std::string breachRowHtml(const standings::Breach& b) {
  std::string row = "<tr data-car=\"" + std::to_string(b.car) + "\">";
  row += "<td data-field=\"car\"><span>" + std::to_string(b.car) + "</span></td>";
  row += cell("team", b.team);
  row += cell("driver", b.driver);
  row += cell("stint", b.stint > 0 ? std::to_string(b.stint) : std::string());
  row += cell("breach", breachText(b));
  row += cell("from", clockText(b.from.hundredths / 100));
  row += cell("to", b.to ? clockText(b.to->hundredths / 100) : std::string());
  return row + "</tr>";
}

// A car's place in its class, as the page's script words it: "2 in Pro"; empty for a car of
// no class.
std::string classPlaceText(const CarStanding& car) {
  if (car.classPosition == 0) return "";
  return std::to_string(car.classPosition) + " in " + car.carClass;
}

// The classes table's row of a class: its name, its cars and its winner once it has one.
std::string classRowHtml(const standings::ClassStanding& c, const standings::Standings& standings) {
  std::string winner;
  for (const CarStanding& car : standings.cars) {
    if (car.car == c.winner)
      winner = std::to_string(car.car) + " " + (car.team.empty() ? car.identifier : car.team);
  }
  std::string row = "<tr>";
  row += cell("class", c.name);
  row += cell("cars", std::to_string(c.cars));
  row += cell("winner", winner);
  return row + "</tr>";
}


// The stint that goes on, or the last one: its driver and its time on the track, now being the
// hundredths since F9.
std::string stintCellText(const standings::CarStints& stints, run::Hundredths now) {
  if (stints.stints.empty()) return "";
  const standings::Stint& last = stints.stints.back();
  const run::Hundredths time =
      last.time ? last.time->hundredths : std::max<run::Hundredths>(0, now - last.out.hundredths);
  return standings::driverText(last) + " " + clockText(time / 100);
}


// A row of the standings; the pit columns hold text only in a run with a stop.
std::string rowHtml(const CarStanding& car, bool classes, bool stopped, run::Hundredths now) {
  const std::string number = std::to_string(car.car);
  std::string row = "<tr class=\"car\" data-car=\"" + number + "\" data-finished=\"" +
                    (car.finished ? "true" : "false") + "\" data-in-pit=\"" +
                    (car.stints.inPit ? "true" : "false") + "\" data-running-since=\"";
  if (car.runningSince) {
    row += numberText(static_cast<double>(run::clockHundredths(*car.runningSince)) / 100.0);
  }
  row += "\">";
  row += cell("position", std::to_string(car.position));
  row += "<td data-field=\"car\"><span>" + number + "</span></td>";
  // A team race names each car by its team, whole.
  row += cell("identifier", car.team.empty() ? car.identifier : car.team);
  if (classes) row += cell("class", classPlaceText(car));
  row += cell("laps", std::to_string(car.laps));
  row += cell("last", lapText(car.last));
  row += cell("best", lapText(car.best));
  row += cell("gap", gapText(car.gap));
  row += cell("interval", gapText(car.interval));
  row += cell("stops", car.stints.stops > 0 ? std::to_string(car.stints.stops) : "");
  row += cell("stint", stopped ? stintCellText(car.stints, now) : "");
  row += cell("running", "");
  row += cell("finish", car.finished ? "\u2713" : "");
  return row + "</tr>";
}

// The lap table: a column per car in the standings' order, a row per lap.
void putGrid(const standings::Standings& standings, bool marks, PageParts& parts) {
  parts.gridHead = "<tr><th>Lap</th>";
  int maxLaps = 0;
  for (const CarStanding& car : standings.cars) {
    parts.gridHead += "<th>" + html(std::to_string(car.car) + " " + car.identifier) + "</th>";
    if (car.laps > maxLaps) maxLaps = car.laps;
  }
  parts.gridHead += "</tr>";
  for (int lap = 1; lap <= maxLaps; ++lap) {
    std::string row = "<tr><th>" + std::to_string(lap) + "</th>";
    for (const CarStanding& car : standings.cars) {
      if (lap > car.laps) {
        row += "<td></td>";
        continue;
      }
      const auto i = static_cast<std::size_t>(lap - 1);
      row += lap == car.bestLap ? "<td class=\"best\">" : "<td>";
      row += lapText(car.lapTimes[i].hundredths);
      const std::string_view mark = i < car.lapFlags.size() ? run::lapFlagWord(car.lapFlags[i]) : "";
      if (marks && !mark.empty()) {
        row += "<span class=\"flag\" data-flag=\"" + std::string(mark) + "\">" + std::string(mark) +
               "</span>";
      }
      row += "</td>";
    }
    parts.gridBody += row + "</tr>";
  }
}

// Whether a car of the run has stopped: the pit columns and the stint tables show from then.
bool anyStop(const standings::Standings& standings) {
  bool stopped = false;
  for (const CarStanding& car : standings.cars) stopped = stopped || car.stints.stops > 0;
  return stopped;
}

// A stint table per car, as the script writes them, once a car has stopped, and each driver's
// drive time, now being the hundredths since F9. The driver's column names each stint until
// the drivers are known.
void putStints(const standings::Standings& standings, run::Hundredths now, PageParts& parts) {
  if (!anyStop(standings)) return;
  parts.stintsHidden.clear();
  parts.pits = "true";
  auto clockOf = [](const std::optional<standings::Seconds>& seconds) {
    return seconds ? clockText(seconds->hundredths / 100) : std::string();
  };
  for (const CarStanding& car : standings.cars) {
    const int stops = car.stints.stops;
    std::string part = "<div class=\"stintcar\" data-car=\"" + std::to_string(car.car) +
                       "\"><h3><span>" + std::to_string(car.car) + "</span>" +
                       html(" " + car.identifier + " \u00b7 " + std::to_string(stops) +
                            (stops == 1 ? " stop" : " stops")) +
                       "</h3><div class=\"scroll\"><table><thead><tr>";
    for (const char* heading : {"Driver", "Out", "In", "Time", "Laps", "Best", "Average", "Pit"}) {
      part += "<th>" + std::string(heading) + "</th>";
    }
    part += "</tr></thead><tbody>";
    for (const standings::Stint& stint : car.stints.stints) {
      part += "<tr>";
      for (const std::string& text :
           {standings::driverText(stint), clockText(stint.out.hundredths / 100),
            clockOf(stint.in), clockOf(stint.time), std::to_string(stint.laps),
            lapText(stint.best), lapText(stint.average), lapText(stint.pitTime)}) {
        part += "<td>" + html(text) + "</td>";
      }
      part += "</tr>";
    }
    part += "</tbody></table></div>";
    // Each driver's whole time at the wheel.
    part += "<table class=\"drivers\"><thead><tr><th>Driver</th><th>Drive time</th></tr>"
            "</thead><tbody>";
    for (const standings::DriveTime& drive :
         standings::driveTimes(car.stints, standings::secondsOf(now))) {
      part += "<tr><td>" + html(drive.driver) + "</td><td>" +
              clockText(drive.time.hundredths / 100) + "</td></tr>";
    }
    parts.stints += part + "</tbody></table></div>";
  }
}

}  // namespace

std::string resultsSheet(const run::RunModel& run, const std::string& journalName,
                         const SheetOptions& options) {
  const standings::Standings standings =
      options.decisions != nullptr ? standings::computeStandings(run, *options.decisions)
                                   : standings::computeStandings(run);
  const std::string name = journalName.substr(journalName.find_last_of("/\\") + 1);
  const std::string date = journal::journalNameDate(name);
  // The sheet's moment is the run's end: its elapsed time is the run's length.
  const float clock = run.finished() ? run.finishClock() : run.startClock();
  DocumentInfo info{name, date, clock, options.title, options.marks};

  PageParts parts;
  parts.pageTitle = (options.title.empty() ? "" : html(options.title) + " \u00b7 ") + "KORVELIN results";
  parts.bodyClass = "results";
  const run::Session& session = standings.classification.session;
  parts.sessionKind = kindWord(session.kind);
  parts.title = html(options.title);
  switch (standings.state) {
    case RunState::kWaiting:
    case RunState::kReady:  // a sheet is of a journal, whose run has started
      break;
    case RunState::kRunning:
      parts.state = "running";
      parts.stateText = "Running";
      break;
    case RunState::kFinished:
      parts.state = "finished";
      parts.stateText = "Finished";
      break;
  }
  const standings::SessionClock now = standings::sessionClock(standings.classification, clock);
  if (standings.state != RunState::kWaiting) parts.elapsed = clockText(now.elapsed / 100);
  parts.session = html(sessionText(session));
  const auto [flag, flagText] = flagTexts(now.flag);
  parts.flag = flag;
  parts.flagText = flagText;
  if (now.flag != standings::Flag::kChequered && now.flag != standings::Flag::kEnded) {
    if (now.timeToGo) {
      parts.togo = clockText((*now.timeToGo + 99) / 100) + " to go";
    } else if (now.lapsToGo) {
      parts.togo = std::to_string(*now.lapsToGo) + (*now.lapsToGo == 1 ? " lap" : " laps") + " to go";
    }
  }
  parts.meta = html(metaText(standings, name, date));
  const bool classes = !standings.classes.empty();
  const bool stopped = anyStop(standings);
  for (const CarStanding& car : standings.cars) {
    parts.rows += rowHtml(car, classes, stopped, now.elapsed);
  }
  if (classes) {
    parts.bodyClass += " classes";
    for (const standings::ClassStanding& c : standings.classes)
      parts.classes += classRowHtml(c, standings);
    parts.classesHidden.clear();
  }
  parts.classified = html(classifiedText(session.kind));
  if (standings.teamRace || standings.decided) {
    for (const CarStanding& car : standings.cars) parts.raceControl += raceControlRowHtml(car);
    parts.raceControlHidden.clear();
  }
  for (const standings::Breach& b : standings.breaches) parts.breaches += breachRowHtml(b);
  if (!parts.breaches.empty()) parts.breachesHidden.clear();
  putGrid(standings, options.marks, parts);
  putStints(standings, now.elapsed, parts);
  parts.data = standingsJson(standings, info);
  return writePage(parts);
}

}  // namespace korvelin::page
