/*
 * Turns a folder of journals into the results of a day, and the results into plain text. Reading
 * goes in passes: the files are matched to runs and kept by programme index, then each kept
 * journal becomes a result, and last the absentees are added, which needs the results of every
 * run. Results and journals are filled in step, so one index serves both, and the results stand in
 * programme order. The text is built from that finished day, working out the next run's grid and
 * the points tables from its results.
 */
#include "meeting/day.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "journal/decisions_file.hpp"
#include "journal/journal_reader.hpp"
#include "meeting/grid.hpp"
#include "meeting/points.hpp"
#include "run/hundredths.hpp"

namespace korvelin::meeting {
namespace {

// Matched at the very start of a line, so a note with a blank before the # is not taken for one.
constexpr std::string_view kRunNote = "# run:";

// Blanks off both ends.
std::string_view trimmed(std::string_view text) {
  // Text of blanks alone has no first character to keep and gives an empty view. For " Heat 1 "
  // first is 1 and last is 6, so six characters remain.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The characters of UTF-8 text, for its width in a column.
std::size_t characters(std::string_view text) {
  // A UTF-8 continuation byte has 10 as its top two bits and is not counted: "é" is two bytes, C3
  // and A9, and counts once.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Text filled with blanks on the right to width characters.
std::string left(std::string_view text, std::size_t width) {
  std::string out(text);
  // Text already wider than width is returned whole, never cut, so callers must measure their
  // names first to keep the columns straight.
  for (std::size_t n = characters(text); n < width; ++n) out += ' ';
  return out;
}

// Text filled with blanks on the left to width characters.
std::string right(std::string_view text, std::size_t width) {
  std::string out;
  for (std::size_t n = characters(text); n < width; ++n) out += ' ';
  return out + std::string(text);
}

std::string placeText(int place) { return place > 0 ? std::to_string(place) : "-"; }

std::string lapText(run::Hundredths lap) { return lap > 0 ? run::hundredthsText(lap) : "-"; }

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// What a grid rule says, for the heading of its grid.
std::string ruleText(const GridRule& rule) {
  // Each text follows "grid by " in the day's text: a count of 4 on Heat 1 gives "the first 4 of
  // Heat 1 inverted".
  switch (rule.kind) {
    case GridKind::kNone:
      return "";
    case GridKind::kInvertedTop:
      return "the first " + std::to_string(rule.count) + " of " + joined(rule.runs) +
             " inverted";
    case GridKind::kPoints:
      return "points so far";
    case GridKind::kBestLap:
      return "best lap in " + joined(rule.runs);
    case GridKind::kCombinedPositions:
      return "combined positions in " + joined(rule.runs) + ", the best lap breaking a tie";
  }
  return "";
}

// The leading comma joins the text to the run's kind, so a practice adds nothing. 600 seconds give
// ", 10 min" and 630 give ", 10 min 30 s".
std::string sessionText(const run::Session& session) {
  switch (session.kind) {
    case run::SessionKind::kPractice:
      return "";
    case run::SessionKind::kTimedRace:
      return ", " + std::to_string(session.seconds / 60) + " min" +
             (session.seconds % 60 != 0 ? " " + std::to_string(session.seconds % 60) + " s" : "");
    case run::SessionKind::kLapRace:
      return ", " + std::to_string(session.laps) + " laps";
  }
  return "";
}

void writeResults(std::string& out, const ProgrammeRun& run, const RunResult& result,
                  const std::string& journal) {
  out += run.name + " (" + std::string(runKindText(run.kind)) + sessionText(run.session) +
         "; " + journal + ")\n";
  // The widths start at the lengths of the headings "Competitor" and "Class" and grow to the
  // longest entry, so neither heading nor name pushes its column out of line.
  std::size_t nameWidth = 10;
  std::size_t classWidth = 5;
  for (const CarResult& car : result.cars) {
    nameWidth = std::max(nameWidth, characters(car.competitor));
    classWidth = std::max(classWidth, characters(car.raceClass));
  }
  out += "Pos  " + left("Competitor", nameWidth) + "  " + left("Class", classWidth) +
         "  In class  Laps     Best\n";
  for (const CarResult& car : result.cars) {
    // The fixed widths 3, 8, 4 and 7 must agree with the heading above: "Pos", "In class" and
    // "Laps" fill theirs, and "Best" ends at the right edge of its seven. An absent car shows a
    // dash for laps, to tell it from one that ran and completed none.
    std::string line = right(placeText(car.position), 3) + "  " + left(car.competitor, nameWidth) +
                       "  " + left(car.raceClass, classWidth) + "  " +
                       right(placeText(car.classPosition), 8) + "  " +
                       right(car.status == Status::kAbsent ? "-" : std::to_string(car.laps), 4) +
                       "  " + right(lapText(car.best), 7);
    if (car.status != Status::kFinished) line += "  " + std::string(statusText(car.status));
    if (const std::string penalties = penaltyText(car); !penalties.empty())
      line += "  " + penalties;
    out += line + "\n";
  }
  for (const std::string& raceClass : run.classes) {
    // An empty name means the class has no winner in this run, and its line is left out.
    const std::string winner = result.winner(raceClass);
    if (!winner.empty()) out += "Winner, " + raceClass + ": " + winner + "\n";
  }
  out += "\n";
}

// The text of one round of a points row: its points, in brackets when dropped.
std::string roundText(const Round& round) {
  // The status is looked at before the points, so an absence or a disqualification shows as such
  // and not as a number. A dropped 6 becomes "(6)".
  const std::string text = round.status == Status::kAbsent         ? "-"
                           : round.status == Status::kDisqualified ? "DQ"
                                                                   : std::to_string(round.points);
  return round.dropped ? "(" + text + ")" : text;
}

// The points must hold at least one round, since the heading names the last of them; dayText sees
// to it by starting its tables at one run.
void writePoints(std::string& out, const ClassPoints& points) {
  out += points.raceClass + ": points after " + points.rounds.back() + "\n";
  std::size_t nameWidth = 10;
  for (const PointsRow& row : points.rows) nameWidth = std::max(nameWidth, characters(row.competitor));
  std::string heading = "Pos  " + left("Competitor", nameWidth);
  // Columns carry round numbers because run names would not fit six characters; the list under the
  // table gives the name for each number.
  for (std::size_t i = 0; i < points.rounds.size(); ++i) heading += right(std::to_string(i + 1), 6);
  out += heading + "  Total\n";
  for (std::size_t r = 0; r < points.rows.size(); ++r) {
    const PointsRow& row = points.rows[r];
    // Only the neighbouring rows are compared, which relies on equal positions standing together.
    // Positions 1, 2, 2, 4 print as 1, 2=, 2=, 4.
    const bool shared = (r > 0 && points.rows[r - 1].position == row.position) ||
                        (r + 1 < points.rows.size() && points.rows[r + 1].position == row.position);
    std::string line = right(std::to_string(row.position) + (shared ? "=" : ""), 3) + "  " +
                       left(row.competitor, nameWidth);
    for (const Round& round : row.rounds) line += right(roundText(round), 6);
    out += line + right(std::to_string(row.total), 7) + "\n";
  }
  for (std::size_t i = 0; i < points.rounds.size(); ++i) {
    out += right(std::to_string(i + 1), 3) + "  " + points.rounds[i] + "\n";
  }
  out += "\n";
}

}  // namespace

// The pointer leads into results, so it holds only while the day lives and that vector is not
// changed.
const RunResult* Day::result(std::string_view run) const {
  for (const RunResult& r : results) {
    if (r.run == run) return &r;
  }
  return nullptr;
}

std::string journalRunName(std::string_view text) {
  // The first matching line decides, even when its name is blank: the result is then empty and no
  // later note is tried. In a CRLF file the LF leaves an empty line after each CR, which matches
  // nothing.
  while (!text.empty()) {
    const auto end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (line.substr(0, kRunNote.size()) == kRunNote) {
      return std::string(trimmed(line.substr(kRunNote.size())));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

Day readDay(system::FileSystem& files, const std::string& folder, const Programme& programme) {
  Day day;
  std::vector<std::string> names;
  system::FileFailure failure = system::FileFailure::kNone;
  // Without a listing the day holds this one note and no results; the working directory, passed as
  // "", is shown as a dot.
  if (!files.listDirectory(folder, &names, &failure)) {
    day.notes.push_back((folder.empty() ? std::string(".") : folder) + ": " +
                        std::string(system::fileFailureMessage(failure)));
    return day;
  }
  // Sorted names make the outcome independent of the order the system lists files in, and let the
  // later name replace the earlier one in held.
  std::sort(names.begin(), names.end());
  // Each run of the programme that has a finished journal, by its index.
  struct Held {
    std::string journal;
    run::RunModel model;
    decisions::Decisions decided;
  };
  // Ordered by programme index, so the loop over it yields results in programme order whatever the
  // files are called.
  std::map<int, Held> held;
  for (const std::string& name : names) {
    std::string text;
    if (!files.readFile(files.pathIn(folder, name), journal::kMaxJournalBytes, &text, &failure) ||
        !journal::readsAsJournal(text)) {
      continue;
    }
    journal::JournalRun journalRun;
    journal::JournalError error;
    if (!journal::readJournal(text, &journalRun, &error)) {
      day.notes.push_back(name + ": line " + std::to_string(error.line) + ": " + error.message);
      continue;
    }
    std::string runName = journalRunName(text);
    // "heat1.txt" stands for a run named "heat1". A name that is just ".txt" is kept whole, as
    // cutting it would leave nothing.
    if (runName.empty()) {
      runName = name.size() > 4 && name.substr(name.size() - 4) == ".txt"
                    ? name.substr(0, name.size() - 4)
                    : name;
    }
    const int index = programme.runIndex(runName);
    if (index < 0) {
      day.notes.push_back(name + ": no run of the day is named \"" + runName + "\"");
      continue;
    }
    // Tested before held is touched, so a second journal still under way does not displace a
    // finished one of the same run.
    if (!journalRun.model.finished()) {
      day.notes.push_back(name + ": " + runName + " is under way, not counted yet");
      continue;
    }
    // Race control's decisions beside the journal place the run: a result without them
    // would be posted as though race control had decided nothing.
    decisions::Decisions decided;
    if (std::string why;
        !journal::readDecisionsFile(files, files.pathIn(folder, name), &decided, &why)) {
      day.notes.push_back(why + "; " + runName +
                          " is not counted until race control's decisions can be read");
      continue;
    }
    if (const auto before = held.find(index); before != held.end()) {
      day.notes.push_back(name + ": a second journal of " + runName + ", counted in place of " +
                          before->second.journal);
    }
    // Assigns over an entry already there, where a plain insert would keep the earlier journal.
    held.insert_or_assign(index, Held{name, journalRun.model, std::move(decided)});
  }
  for (const auto& [index, journalOfRun] : held) {
    const ProgrammeRun& run = programme.runs[static_cast<std::size_t>(index)];
    std::vector<std::string> strangers;
    day.results.push_back(
        runResult(journalOfRun.model, journalOfRun.decided, programme, run, &strangers));
    day.journals.push_back(journalOfRun.journal);
    for (const std::string& stranger : strangers) {
      day.notes.push_back(journalOfRun.journal + ": " + stranger + " is of no class of " +
                          run.name + ", or a second car of that name, and is left out");
    }
  }
  // Entrants are known once every run is read: a competitor seen only later in the day is
  // absent from its class's earlier runs.
  std::map<std::string, std::vector<std::string>> entrants;
  // Taken from the results before any absentee is added, so these lists come from the runs as they
  // were read.
  for (const RaceClass& raceClass : programme.classes) {
    entrants.emplace(raceClass.name, classEntrants(raceClass, day.results));
  }
  for (RunResult& result : day.results) {
    // The dereference needs a run of that name in the programme; each result was made from one of
    // its runs.
    const ProgrammeRun& run = *programme.run(result.run);
    for (const std::string& name : run.classes) {
      if (const auto found = entrants.find(name); found != entrants.end()) {
        addAbsentees(result, run, name, found->second);
      }
    }
  }
  return day;
}

const ProgrammeRun* nextRun(const Programme& programme, const Day& day) {
  // Starting at -1 makes the first run next when there are no results. With results for runs 0 and
  // 2, last is 2 and next is 3: run 1 is not offered again.
  int last = -1;
  for (const RunResult& result : day.results) last = std::max(last, programme.runIndex(result.run));
  const auto next = static_cast<std::size_t>(last + 1);
  return next < programme.runs.size() ? &programme.runs[next] : nullptr;
}

DayHeading dayHeading(const Programme& programme, const Day& day, std::string_view underWay) {
  DayHeading heading;
  // While a run is on, the day's results are not consulted: the run after it is next even if that
  // one already has a result. When the last run is on, next stays empty.
  const int on = programme.runIndex(underWay);
  if (on >= 0) {
    heading.on = std::string(underWay);
    const auto after = static_cast<std::size_t>(on + 1);
    if (after < programme.runs.size()) heading.next = programme.runs[after].name;
  } else if (const ProgrammeRun* next = nextRun(programme, day)) {
    heading.next = next->name;
  }
  return heading;
}

std::string dayText(const Programme& programme, const Day& day) {
  std::string out;
  if (!programme.meeting.empty()) out += programme.meeting + "\n\n";
  for (std::size_t i = 0; i < day.results.size(); ++i) {
    writeResults(out, *programme.run(day.results[i].run), day.results[i], day.journals[i]);
  }
  if (const ProgrammeRun* next = nextRun(programme, day)) {
    out += "Next: " + next->name;
    if (next->grid.kind == GridKind::kNone) {
      out += ", no grid rule\n\n";
    } else {
      out += ", grid by " + ruleText(next->grid) + "\n";
      const Grid grid = runGrid(programme, *next, day.results);
      for (std::size_t i = 0; i < grid.size(); ++i) {
        out += right(std::to_string(i + 1), 3) + "  " + grid[i] + "\n";
      }
      out += "\n";
    }
  } else {
    out += "Every run of the day is in.\n\n";
  }
  for (const RaceClass& raceClass : programme.classes) {
    // Entrants come from the whole day, so a competitor first seen in the second round is also
    // given to the table after the first.
    const std::vector<std::string> entrants = classEntrants(raceClass, day.results);
    const std::vector<const RunResult*> rounds =
        scoringRounds(programme, raceClass.name, day.results);
    // One table for each number of rounds held: with two scoring runs, the first table covers the
    // first run and the second covers both.
    for (std::size_t held = 1; held <= rounds.size(); ++held) {
      writePoints(out, classPoints(programme.points, raceClass.name,
                                   {rounds.begin(), rounds.begin() + static_cast<std::ptrdiff_t>(held)},
                                   entrants));
    }
    // A champion is named only once no run is left. Two rows at position 1 are a tie that the
    // points could not break, and then no line is written; a single row has no rival to check.
    if (!rounds.empty() && nextRun(programme, day) == nullptr) {
      const ClassPoints final = classPoints(programme.points, raceClass.name, rounds, entrants);
      if (!final.rows.empty() && (final.rows.size() < 2 || final.rows[1].position != 1)) {
        out += "Champion, " + raceClass.name + ": " + final.rows.front().competitor + "\n\n";
      }
    }
  }
  for (const std::string& note : day.notes) out += "Note: " + note + "\n";
  return out;
}

}  // namespace korvelin::meeting
