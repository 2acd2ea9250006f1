/*
 * Builds the day's results as one HTML string, class by class. daySheet asks once for the next
 * run, then appends a section for each class that has a run: a header, the runs held so far, the
 * grid if the next run includes that class, the points table, and a champion line once nothing is
 * left to run. putRun and putPoints write the tables, while the small text helpers turn numbers
 * and statuses into cell text. Grids and points are worked out by other functions and only laid
 * out here.
 */
#include "meeting/day_sheet.hpp"

#include <algorithm>
#include <string_view>

#include "page/html_text.hpp"
#include "meeting/grid.hpp"
#include "meeting/points.hpp"
#include "standings/seconds.hpp"

namespace korvelin::meeting {
namespace {

// The page's own look, black on white in bold tabular figures, here laid out for the printer:
// each class on a sheet of its own, its runs in two columns so that a day of six runs of
// eight cars fits on one.
constexpr std::string_view kStyle = R"(* { box-sizing: border-box; }
body { margin: 0; padding: 0.5rem; background: #fff; color: #000;
  font: 600 16px/1.25 system-ui, -apple-system, "Segoe UI", Roboto, Arial, sans-serif; }
header { display: flex; flex-wrap: wrap; align-items: baseline; gap: 0.25rem 1rem;
  border-bottom: 4px solid #000; padding-bottom: 0.4rem; margin-bottom: 0.5rem; }
h1 { font-size: 1.2rem; margin: 0; letter-spacing: 0.05em; }
.meeting { font-size: 1.3rem; font-weight: 800; }
.class { font-size: 1.3rem; font-weight: 800; }
.state { color: #333; font-size: 0.9rem; }
h2 { font-size: 1.1rem; margin: 0.8rem 0 0.3rem; }
h3 { font-size: 1rem; margin: 0.6rem 0 0.2rem; }
.runs { columns: 2 22rem; column-gap: 1.5rem; }
.run { break-inside: avoid; }
.winner, .champion { margin: 0.2rem 0; }
.champion { font-size: 1.2rem; font-weight: 800; }
table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
th { font-size: 0.75rem; text-transform: uppercase; text-align: right; border-bottom: 2px solid #000;
  padding: 0.1rem 0.3rem; white-space: nowrap; }
td { text-align: right; padding: 0.1rem 0.3rem; border-bottom: 1px solid #999; white-space: nowrap; }
th.name, td.name { text-align: left; white-space: normal; }
td.status { text-align: left; font-weight: 400; }
td.dropped { color: #555; }
ol.grid { margin: 0.2rem 0; padding-left: 2rem; columns: 2; }
.class-sheet + .class-sheet { margin-top: 2rem; }
@media print {
  @page { size: A4; margin: 12mm; }
  body { font-size: 8pt; padding: 0; }
  header { border-bottom-width: 2pt; padding-bottom: 2pt; margin-bottom: 3pt; }
  h1, .meeting, .class { font-size: 12pt; }
  h2 { font-size: 10pt; margin: 4pt 0 2pt; }
  h3 { font-size: 9pt; margin: 3pt 0 1pt; }
  th { font-size: 6.5pt; padding: 0 2pt; border-bottom-width: 1pt; }
  td { padding: 0 2pt; border-bottom-width: 0.5pt; }
  .runs { columns: 2; column-gap: 6mm; }
  .champion { font-size: 11pt; }
  .class-sheet + .class-sheet { margin-top: 0; break-before: page; }
})";

// Names from the programme and the journals pass through here on their way to the page. Quotes are
// escaped as well, which the data-run and data-class attributes depend on.
std::string html(std::string_view text) { return page::htmlText(text); }

// A place of 0 or below leaves the cell blank, so a car without a place shows no number.
std::string placeText(int place) { return place > 0 ? std::to_string(place) : ""; }

// 0 means that no lap was set, and prints as a blank instead of a time.
std::string lapText(run::Hundredths lap) { return lap > 0 ? standings::secondsOf(lap).text : ""; }

// The leading comma lets the caller append this directly to the run's kind, as in "heat, 10 laps";
// practice adds nothing. Whole minutes are shown as minutes and other lengths in seconds: 600
// gives "10 minutes", 90 gives "90 seconds".
std::string sessionText(const run::Session& session) {
  switch (session.kind) {
    case run::SessionKind::kPractice:
      return "";
    case run::SessionKind::kTimedRace:
      return session.seconds % 60 == 0 ? ", " + std::to_string(session.seconds / 60) + " minutes"
                                       : ", " + std::to_string(session.seconds) + " seconds";
    case run::SessionKind::kLapRace:
      return ", " + std::to_string(session.laps) + " laps";
  }
  return "";
}

// A result's status and race control's penalties on it.
std::string statusCell(const CarResult& car) {
  // The separator goes in only when both parts have text, so a lone status or penalty carries no
  // stray comma.
  const std::string status(statusText(car.status));
  const std::string penalties = penaltyText(car);
  return html(status.empty() || penalties.empty() ? status + penalties : status + ", " + penalties);
}

bool hasClass(const ProgrammeRun& run, const std::string& raceClass) {
  return std::find(run.classes.begin(), run.classes.end(), raceClass) != run.classes.end();
}

// One run's results, the class's cars only.
void putRun(std::string& out, const ProgrammeRun& run, const RunResult& result,
            const std::string& raceClass) {
  out += "<div class=\"run\" data-run=\"" + html(run.name) + "\"><h3>" + html(run.name) + "</h3>";
  out += "<table><thead><tr><th>Pos</th><th class=\"name\">Competitor</th><th>Laps</th>"
         "<th>Best</th><th>Overall</th><th class=\"name\"></th></tr></thead><tbody>";
  for (const CarResult& car : result.cars) {
    // Skipping other classes keeps this one in the order of the result. Pos is the place within
    // the class and Overall the place in the whole run: a Junior second on the road behind a
    // Senior shows 1 and 2.
    if (car.raceClass != raceClass) continue;
    out += "<tr data-status=\"" + std::string(car.status == Status::kFinished ? "classified"
                                              : car.status == Status::kNotClassified
                                                  ? "not-classified"
                                              : car.status == Status::kAbsent ? "absent"
                                                                              : "disqualified") +
           "\"><td>" + placeText(car.classPosition) + "</td><td class=\"name\">" +
           html(car.competitor) + "</td><td>" +
           (car.status == Status::kAbsent ? "" : std::to_string(car.laps)) + "</td><td>" +
           lapText(car.best) + "</td><td>" + placeText(car.position) + "</td><td class=\"status\">" +
           statusCell(car) + "</td></tr>";
  }
  out += "</tbody></table>";
  const std::string winner = result.winner(raceClass);
  if (!winner.empty()) out += "<p class=\"winner\">Winner: " + html(winner) + "</p>";
  out += "</div>";
}

// The heading uses the last round's name, so points.rounds must not be empty; daySheet calls this
// only when the class has a scoring round. Headings come from points.rounds and cells from each
// row's rounds, so both must have the same order and length.
void putPoints(std::string& out, const ClassPoints& points) {
  out += "<h2>Points after " + html(points.rounds.back()) + "</h2><table class=\"points\"><thead>"
         "<tr><th>Pos</th><th class=\"name\">Competitor</th>";
  for (const std::string& round : points.rounds) out += "<th>" + html(round) + "</th>";
  out += "<th>Total</th></tr></thead><tbody>";
  for (const PointsRow& row : points.rows) {
    out += "<tr><td>" + std::to_string(row.position) + "</td><td class=\"name\">" +
           html(row.competitor) + "</td>";
    for (const Round& round : row.rounds) {
      // Absence and disqualification get their own signs, to differ from a car that ran and scored
      // 0. The dash is already an HTML entity; passing it through html would escape its ampersand
      // and show the code as text.
      const std::string text = round.status == Status::kAbsent         ? "&ndash;"
                               : round.status == Status::kDisqualified ? "DQ"
                                                                       : std::to_string(round.points);
      out += round.dropped ? "<td class=\"dropped\">(" + text + ")</td>" : "<td>" + text + "</td>";
    }
    out += "<td>" + std::to_string(row.total) + "</td></tr>";
  }
  out += "</tbody></table>";
}

}  // namespace

std::string daySheet(const Programme& programme, const Day& day) {
  const std::string title = programme.meeting.empty() ? std::string("Results") : programme.meeting;
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light\">\n<title>" +
      html(title) + "</title>\n<style>\n" + std::string(kStyle) + "\n</style>\n</head>\n<body>\n";
  // One answer serves every section: it decides the state line, which classes show a grid, and
  // whether a champion may be named.
  const ProgrammeRun* next = nextRun(programme, day);
  for (const RaceClass& raceClass : programme.classes) {
    // The programme is searched, not the results, so a class whose runs are all still to come gets
    // its section too.
    const bool runs = std::any_of(programme.runs.begin(), programme.runs.end(),
                                  [&](const ProgrammeRun& run) { return hasClass(run, raceClass.name); });
    if (!runs) continue;
    out += "<section class=\"class-sheet\" data-class=\"" + html(raceClass.name) + "\">\n<header>"
           "<h1>KORVELIN</h1><div class=\"meeting\">" + html(programme.meeting) +
           "</div><div class=\"class\">" + html(raceClass.name) + "</div><div class=\"state\">" +
           (next == nullptr ? std::string("Every run is in")
                            : "Next: " + html(next->name)) +
           "</div></header>\n<div class=\"runs\">";
    for (const RunResult& result : day.results) {
      // The class list comes from the programme, and the pointer is used directly, so the day must
      // have been read against this same programme.
      const ProgrammeRun& run = *programme.run(result.run);
      if (hasClass(run, raceClass.name)) putRun(out, run, result, raceClass.name);
    }
    out += "</div>\n";
    const std::vector<std::string> entrants = classEntrants(raceClass, day.results);
    if (next != nullptr && hasClass(*next, raceClass.name) && next->grid.kind != GridKind::kNone) {
      // runGrid puts all the classes of a run into one list. A copy cut down to this class gives
      // its block alone, so in a joint run each page numbers its own cars from 1, and the
      // programme stays unchanged.
      ProgrammeRun alone = *next;
      alone.classes = {raceClass.name};
      out += "<h2>Grid of " + html(next->name) + " (" + std::string(runKindText(next->kind)) +
             sessionText(next->session) + ")</h2><ol class=\"grid\">";
      for (const std::string& competitor : runGrid(programme, alone, day.results)) {
        out += "<li>" + html(competitor) + "</li>";
      }
      out += "</ol>\n";
    }
    const std::vector<const RunResult*> rounds = scoringRounds(programme, raceClass.name, day.results);
    if (!rounds.empty()) {
      const ClassPoints points = classPoints(programme.points, raceClass.name, rounds, entrants);
      putPoints(out, points);
      // A champion needs every run in and a sole leader: two rows at position 1 name nobody, while
      // a single row is enough. The size test comes first so that rows[1] is read only when it
      // exists.
      if (next == nullptr && !points.rows.empty() &&
          (points.rows.size() < 2 || points.rows[1].position != 1)) {
        out += "<p class=\"champion\">Champion: " + html(points.rows.front().competitor) + "</p>";
      }
    }
    out += "\n</section>\n";
  }
  return out + "</body>\n</html>\n";
}

}  // namespace korvelin::meeting
