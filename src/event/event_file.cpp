/*
 * Turns the TOML text of an event file into an EventFile, stopping at the first fault with its
 * line and dotted key. readEventFile parses the text and hands the root table to a Reading, whose
 * readTop passes each key to the reader for it; classes, runs and points gather in programme_, and
 * what depends on several keys is checked after the loop. A reader that returns false, null or an
 * empty optional has already recorded the fault, so its callers just return. The result reaches
 * the caller's EventFile only after the whole reading succeeds. loadEventFile adds the file access
 * and the printed message, and chooseRun later narrows an event to one run of its programme.
 */
#include "event/event_file.hpp"

// The parser reports its faults as a result rather than throwing, and none of its writers
// are needed.
#define TOML_EXCEPTIONS 0
// Both macros must stand before the include, because toml++ looks at them while its header is
// compiled. With exceptions off, toml::parse returns a result holding either the table or the
// error, which readEventFile has to test.
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "charset/cp437.hpp"
#include "meeting/results.hpp"
#include "run/session.hpp"

namespace korvelin::event {
namespace {

// toml++ counts lines from 1. A line of 0 stands for no known place, and loadEventFile then leaves
// it out of its message.
int lineOf(const toml::source_region& where) { return static_cast<int>(where.begin.line); }

// The reading of one file: the first fault ends it.
class Reading {
 public:
  // The event is held by reference and filled as the keys are read, so it must outlive the Reading
  // and is to be thrown away, half filled, when readTop fails.
  explicit Reading(EventFile& event) : event_(event) {}

  // Meant for one call per Reading: the members below gather over a single file, and programme_ is
  // moved out at the end.
  bool readTop(const toml::table& top);
  const EventError& error() const { return error_; }

 private:
  // Returns false in every case, so that a bool reader can record the fault and leave in one
  // statement. Readers that return an optional call it and then return nullopt.
  bool fail(int line, std::string key, std::string message) {
    error_ = {line, std::move(key), std::move(message)};
    return false;
  }
  // Takes the line from the key itself and joins the prefix to its name: "rules." and
  // maximum_stint give "rules.maximum_stint".
  bool fail(const toml::key& key, const std::string& prefix, std::string message) {
    return fail(lineOf(key.source()), prefix + std::string(key.str()), std::move(message));
  }
  std::optional<std::string> text(const toml::key& key, const toml::node& value,
                                  const std::string& prefix, bool mayBeEmpty);
  std::optional<int> seconds(const toml::key& key, const toml::node& value,
                             const std::string& prefix);
  std::optional<run::Session> session(const toml::key& key, const toml::node& value,
                                      const std::string& prefix);
  std::optional<std::vector<std::string>> names(const toml::key& key, const toml::node& value,
                                                const std::string& prefix, bool mayBeEmpty);
  bool readRules(const toml::key& key, const toml::node& value);
  bool readEntries(const toml::key& key, const toml::node& value);
  // The line is that of the entry's table, used for a key that is missing and so has no line of
  // its own.
  bool readEntry(const toml::table& entry, int line);
  // The day's programme, read into programme_ and checked as a whole by checkProgramme.
  const toml::array* tables(const toml::key& key, const toml::node& value, const char* what);
  bool readClass(const toml::table& table, int line);
  bool readRun(const toml::table& table, int line);
  bool readGrid(const toml::key& key, const toml::node& value, meeting::GridRule* grid);
  bool readPoints(const toml::key& key, const toml::node& value);
  bool checkProgramme(const toml::table& top);

  EventFile& event_;
  EventError error_;
  // Kept apart from event_ until it is checked, since chooseRun takes a set event_.programme to
  // mean that there is a day's programme.
  meeting::Programme programme_;
  std::optional<std::string> meetingName_;
  // Set once [points] has been read in full; a grid by points depends on it.
  bool pointsGiven_ = false;
  // Where each run's classes and grid are written, for the faults only the whole day shows.
  std::vector<int> classesLines_;
  // Entry i of both line lists belongs to programme_.runs[i]. readRun appends to all three
  // together, and checkProgramme indexes them alike.
  std::vector<int> gridLines_;
};

// The word "practice" gives a default Session; other words go to readRaceLength, and what it
// cannot read is a fault at the key.
std::optional<run::Session> Reading::session(const toml::key& key, const toml::node& value,
                                             const std::string& prefix) {
  const auto words = text(key, value, prefix, false);
  if (!words) return std::nullopt;
  const std::optional<run::Session> read = *words == "practice"
                                               ? std::optional<run::Session>(run::Session{})
                                               : run::readRaceLength(*words);
  if (!read) {
    fail(key, prefix,
         "is \"practice\", a time (\"6h\", \"1h30min\") or a number of laps (\"150laps\")");
  }
  return read;
}

// Reads a list of distinct names, keeping their order. A fault in one item is reported at that
// item's own line, since a TOML array may run over several lines.
std::optional<std::vector<std::string>> Reading::names(const toml::key& key,
                                                       const toml::node& value,
                                                       const std::string& prefix, bool mayBeEmpty) {
  const auto* array = value.as_array();
  if (array == nullptr || (!mayBeEmpty && array->empty())) {
    fail(key, prefix,
         mayBeEmpty ? "is a list of names in double quotes"
                    : "is a list of one or more names in double quotes");
    return std::nullopt;
  }
  std::vector<std::string> read;
  for (const toml::node& item : *array) {
    const auto* name = item.as_string();
    if (name == nullptr || name->get().empty()) {
      fail(lineOf(item.source()), prefix + std::string(key.str()),
           "each is a name in double quotes");
      return std::nullopt;
    }
    // The comparison is exact, so names that differ in case count as two.
    if (std::find(read.begin(), read.end(), name->get()) != read.end()) {
      fail(lineOf(item.source()), prefix + std::string(key.str()),
           "\"" + name->get() + "\" is named twice");
      return std::nullopt;
    }
    read.push_back(name->get());
  }
  return read;
}

// Tells a value of the wrong type from an empty text, as each has its own message. Title and an
// entry's class may be empty; the string is copied, so it does not depend on the parsed table.
std::optional<std::string> Reading::text(const toml::key& key, const toml::node& value,
                                         const std::string& prefix, bool mayBeEmpty) {
  const auto* string = value.as_string();
  if (string == nullptr) {
    fail(key, prefix, "is a text in double quotes");
    return std::nullopt;
  }
  if (!mayBeEmpty && string->get().empty()) {
    fail(key, prefix, "is empty");
    return std::nullopt;
  }
  return string->get();
}

std::optional<int> Reading::seconds(const toml::key& key, const toml::node& value,
                                    const std::string& prefix) {
  // A whole number of seconds, or a time as --race takes it ("1h15min").
  if (const auto* number = value.as_integer()) {
    const std::int64_t n = number->get();
    // The range is checked on the 64-bit number before the cast, so a huge value is refused and
    // cannot wrap into a plausible int.
    if (n < 0 || n > run::kLongestRaceSeconds) {
      fail(key, prefix, "is 0 to " + std::to_string(run::kLongestRaceSeconds) + " seconds");
      return std::nullopt;
    }
    return static_cast<int>(n);
  }
  if (const auto* string = value.as_string()) {
    const std::optional<run::Session> time = run::readRaceLength(string->get());
    // readRaceLength also reads a number of laps, so the kind is checked: "150laps" falls through
    // to the fault below.
    if (time && time->kind == run::SessionKind::kTimedRace) return time->seconds;
  }
  fail(key, prefix, "is a number of seconds or a time such as \"1h15min\", \"30min\", \"90s\"");
  return std::nullopt;
}

// toml++ keeps a table's keys sorted, so the loop meets them by name and not in file order: with a
// fault in both, "entry" is reported before "title". No branch may count on another key having
// been read, which is why the checks across keys come after the loop.
bool Reading::readTop(const toml::table& top) {
  for (const auto& [key, value] : top) {
    const std::string_view name = key.str();
    if (name == "title") {
      const auto title = text(key, value, "", true);
      if (!title) return false;
      event_.title = *title;
    } else if (name == "session") {
      const auto read = session(key, value, "");
      if (!read) return false;
      event_.session = *read;
    } else if (name == "units") {
      const auto units = text(key, value, "", false);
      if (!units) return false;
      if (*units == "metric") {
        event_.units = run::Units::kMetric;
      } else if (*units == "english") {
        event_.units = run::Units::kEnglish;
      } else {
        return fail(key, "", "is \"metric\" or \"english\"");
      }
    } else if (name == "track_length") {
      const std::optional<double> length = value.value<double>();
      // Written as !(x > 0) so that TOML's nan, which compares false with everything, is refused
      // too; inf fails the upper limit. A whole number such as 5 is accepted as 5.0, and is_number
      // keeps the key to numbers whatever else value<double> would convert.
      if (!length || !(*length > 0) || *length > 1000 || !(value.is_number())) {
        return fail(key, "", "is a length above 0 (in kilometres, or miles for english units)");
      }
      event_.trackLength = static_cast<float>(*length);
    } else if (name == "rules") {
      if (!readRules(key, value)) return false;
    } else if (name == "entry") {
      if (!readEntries(key, value)) return false;
    } else if (name == "meeting") {
      const auto meeting = text(key, value, "", false);
      if (!meeting) return false;
      meetingName_ = *meeting;
    } else if (name == "class" || name == "run") {
      const toml::array* array =
          tables(key, value,
                 name == "class" ? "one [[class]] table per class"
                                 : "one [[run]] table per run, in the day's order");
      if (array == nullptr) return false;
      // tables has checked that each element is a table, so as_table() is not null here.
      for (const toml::node& node : *array) {
        const bool read = name == "class" ? readClass(*node.as_table(), lineOf(node.source()))
                                          : readRun(*node.as_table(), lineOf(node.source()));
        if (!read) return false;
      }
    } else if (name == "points") {
      if (!readPoints(key, value)) return false;
    } else {
      // An unknown key is a fault, so a misspelt one is reported where it would otherwise be
      // passed over and its setting lost.
      return fail(key, "",
                  "is no key of an event file (title, session, units, track_length, [rules], "
                  "[[entry]], meeting, [[class]], [[run]], [points])");
    }
  }
  // Has to wait until every key is read, since runs, classes and points refer to one another.
  if (!checkProgramme(top)) return false;
  // A timed race whose pit lane is closed from its start to its end has no stop to make.
  const run::RaceRules& rules = event_.rules;
  // Lap races are passed over, as they have no length in seconds to compare with. For a race of
  // 1800 seconds, 900 closed at each end is refused, because 1800 reaches the length; 900 and 899
  // leave one second open and pass.
  if (event_.session && event_.session->kind == run::SessionKind::kTimedRace &&
      (rules.pitsClosedFirstSeconds > 0 || rules.pitsClosedLastSeconds > 0) &&
      rules.pitsClosedFirstSeconds + rules.pitsClosedLastSeconds >= event_.session->seconds) {
    const auto* node = top.get("rules");
    return fail(node != nullptr ? lineOf(node->source()) : 0, "rules",
                "the pit lane is closed for the whole race (pits_closed_first and "
                "pits_closed_last reach its length)");
  }
  return true;
}

// The times share one path: the name picks the field, and seconds reads the value into it. A null
// field means the name is the number of stops or no rule at all.
bool Reading::readRules(const toml::key& key, const toml::node& value) {
  const auto* table = value.as_table();
  if (table == nullptr) return fail(key, "", "is a table: [rules]");
  const std::string prefix = "rules.";
  for (const auto& [ruleKey, rule] : *table) {
    const std::string_view name = ruleKey.str();
    int* field = nullptr;
    run::RaceRules& rules = event_.rules;
    if (name == "minimum_pit_time") field = &rules.minimumPitSeconds;
    if (name == "maximum_stint") field = &rules.maximumStintSeconds;
    if (name == "minimum_drive_time") field = &rules.minimumDriveSeconds;
    if (name == "pits_closed_first") field = &rules.pitsClosedFirstSeconds;
    if (name == "pits_closed_last") field = &rules.pitsClosedLastSeconds;
    if (field != nullptr) {
      const auto time = seconds(ruleKey, rule, prefix);
      if (!time) return false;
      *field = *time;
    } else if (name == "mandatory_stops") {
      // The limits are tested on the 64-bit number, so the cast below cannot lose anything. Zero
      // is allowed.
      const auto* number = rule.as_integer();
      if (number == nullptr || number->get() < 0 || number->get() > 999) {
        return fail(ruleKey, prefix, "is a whole number of stops, 0 to 999");
      }
      rules.mandatoryStops = static_cast<int>(number->get());
    } else {
      return fail(ruleKey, prefix,
                  "is no rule (minimum_pit_time, mandatory_stops, maximum_stint, "
                  "minimum_drive_time, pits_closed_first, pits_closed_last)");
    }
  }
  return true;
}

bool Reading::readEntries(const toml::key& key, const toml::node& value) {
  const auto* array = value.as_array();
  if (array == nullptr || !array->is_array_of_tables()) {
    return fail(key, "", "is one [[entry]] table per car");
  }
  for (const toml::node& node : *array) {
    if (!readEntry(*node.as_table(), lineOf(node.source()))) return false;
  }
  return true;
}

// Fills a local Entry and stores it only when all its keys have been read and the required ones
// found, so a faulty table never takes a car's place.
bool Reading::readEntry(const toml::table& entry, int line) {
  const std::string prefix = "entry.";
  std::optional<int> car;
  run::Entry read;
  bool teamGiven = false;
  for (const auto& [key, value] : entry) {
    const std::string_view name = key.str();
    if (name == "car") {
      const auto* number = value.as_integer();
      if (number == nullptr || number->get() < 1 || number->get() > run::kCars) {
        return fail(key, prefix, "is the car's number, 1 to 8 (its function key)");
      }
      car = static_cast<int>(number->get());
      // Car n is held at index n - 1, so car 3 is entries[2]. A place already entered means an
      // earlier [[entry]] named the same car; without this check the later one would replace it.
      if (event_.entries[static_cast<std::size_t>(*car - 1)].entered()) {
        return fail(key, prefix, "car " + std::to_string(*car) + " has an entry already");
      }
    } else if (name == "team") {
      const auto team = text(key, value, prefix, false);
      if (!team) return false;
      read.team = *team;
      teamGiven = true;
    } else if (name == "class") {
      const auto carClass = text(key, value, prefix, true);
      if (!carClass) return false;
      read.carClass = *carClass;
    } else if (name == "drivers") {
      const auto* drivers = value.as_array();
      if (drivers == nullptr || drivers->size() > kMostDrivers) {
        return fail(key, prefix,
                    "is a list of up to " + std::to_string(kMostDrivers) +
                        " drivers' names, in their planned order");
      }
      // The set only finds duplicates; read.drivers keeps the order in which the file lists the
      // names, which is their planned order.
      std::set<std::string> seen;
      for (const toml::node& driver : *drivers) {
        const auto* driverName = driver.as_string();
        if (driverName == nullptr || driverName->get().empty()) {
          return fail(lineOf(driver.source()), prefix + "drivers", "each driver is a name in double quotes");
        }
        // insert gives false in second when the name was in the set already.
        if (!seen.insert(driverName->get()).second) {
          return fail(lineOf(driver.source()), prefix + "drivers",
                      "\"" + driverName->get() + "\" is named twice");
        }
        read.drivers.push_back(driverName->get());
      }
    } else {
      return fail(key, prefix, "is no key of an entry (car, team, class, drivers)");
    }
  }
  // Reported at the table's line, because an absent key has none.
  if (!car) return fail(line, prefix + "car", "every [[entry]] names its car");
  if (!teamGiven) return fail(line, prefix + "team", "every [[entry]] names its team");
  event_.entries[static_cast<std::size_t>(*car - 1)] = std::move(read);
  return true;
}

// Returns the array only if it is made up of tables, which lets callers use as_table() unchecked.
// toml++ does not count an empty array as one, so "run = []" is a fault.
const toml::array* Reading::tables(const toml::key& key, const toml::node& value,
                                   const char* what) {
  const auto* array = value.as_array();
  if (array == nullptr || !array->is_array_of_tables()) {
    fail(key, "", std::string("is ") + what);
    return nullptr;
  }
  return array;
}

bool Reading::readClass(const toml::table& table, int line) {
  const std::string prefix = "class.";
  meeting::RaceClass read;
  for (const auto& [key, value] : table) {
    const std::string_view name = key.str();
    if (name == "name") {
      const auto className = text(key, value, prefix, false);
      if (!className) return false;
      // The class being read is not yet in programme_, so a match can only be one from an earlier
      // table.
      if (programme_.raceClass(*className) != nullptr) {
        return fail(key, prefix, "\"" + *className + "\" is the name of another class");
      }
      read.name = *className;
    } else if (name == "cars") {
      const auto cars = names(key, value, prefix, false);
      if (!cars) return false;
      read.cars = *cars;
    } else if (name == "numbers") {
      const auto* range = value.as_array();
      constexpr std::int64_t kHighest = 9999;
      // Gives the bound at index i, or nothing if it is absent, no whole number or out of range.
      // It dereferences range, so it may be called only after the null check.
      const auto bound = [range](std::size_t i) -> std::optional<std::int64_t> {
        const auto* number = range->get(i) != nullptr ? range->get(i)->as_integer() : nullptr;
        if (number == nullptr || number->get() < 0 || number->get() > kHighest) return {};
        return number->get();
      };
      // The order of the tests matters: the null check comes before bound is called, and both
      // bounds are known to exist before they are compared. [7, 7] is accepted as a range of one
      // number; [49, 1] is refused.
      if (range == nullptr || range->size() != 2 || !bound(0) || !bound(1) ||
          *bound(0) > *bound(1)) {
        return fail(key, prefix,
                    "is the class's lowest and highest race number, 0 to 9999: [1, 49]");
      }
      read.numbers = meeting::NumberRange{static_cast<int>(*bound(0)), static_cast<int>(*bound(1))};
    } else {
      return fail(key, prefix, "is no key of a class (name, cars, numbers)");
    }
  }
  // text refuses an empty name, so an empty one here means the key was not given. The cars and
  // numbers may both be left out.
  if (read.name.empty()) return fail(line, prefix + "name", "every [[class]] has its name");
  programme_.classes.push_back(std::move(read));
  return true;
}

bool Reading::readRun(const toml::table& table, int line) {
  const std::string prefix = "run.";
  meeting::ProgrammeRun read;
  bool kindGiven = false;
  bool sessionGiven = false;
  // Both lines start as the table's own and move to the key's line when that key is present, so a
  // later fault always has a line to name.
  int classesLine = line;
  int gridLine = line;
  for (const auto& [key, value] : table) {
    const std::string_view name = key.str();
    if (name == "name") {
      const auto runName = text(key, value, prefix, false);
      if (!runName) return false;
      if (programme_.run(*runName) != nullptr) {
        return fail(key, prefix, "\"" + *runName + "\" is the name of an earlier run");
      }
      read.name = *runName;
    } else if (name == "kind") {
      const auto kind = text(key, value, prefix, false);
      if (!kind) return false;
      static constexpr meeting::RunKind kKinds[] = {
          meeting::RunKind::kPractice, meeting::RunKind::kQualifying, meeting::RunKind::kHeat,
          meeting::RunKind::kFinal};
      // The file's words are compared with what runKindText gives for each kind, so a change of
      // those texts changes what is accepted here. The fault message spells the words out
      // separately.
      const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                       [&](auto k) { return meeting::runKindText(k) == *kind; });
      if (found == std::end(kKinds)) {
        return fail(key, prefix, "is \"practice\", \"qualifying\", \"heat\" or \"final\"");
      }
      read.kind = *found;
      kindGiven = true;
    } else if (name == "session") {
      const auto runSession = session(key, value, prefix);
      if (!runSession) return false;
      read.session = *runSession;
      sessionGiven = true;
    } else if (name == "classes") {
      const auto classes = names(key, value, prefix, false);
      if (!classes) return false;
      read.classes = *classes;
      classesLine = lineOf(key.source());
    } else if (name == "grid") {
      if (!readGrid(key, value, &read.grid)) return false;
      gridLine = lineOf(key.source());
    } else if (name == "disqualified") {
      // Unlike the classes, this list may be empty.
      const auto disqualified = names(key, value, prefix, true);
      if (!disqualified) return false;
      read.disqualified = *disqualified;
    } else {
      return fail(key, prefix,
                  "is no key of a run (name, kind, session, classes, grid, disqualified)");
    }
  }
  if (read.name.empty()) return fail(line, prefix + "name", "every [[run]] has its name");
  if (!kindGiven) {
    return fail(line, prefix + "kind",
                "every [[run]] says what it is: \"practice\", \"qualifying\", \"heat\" or "
                "\"final\"");
  }
  // names refuses an empty list under "classes", so an empty vector means the key is missing.
  if (read.classes.empty()) {
    return fail(line, prefix + "classes", "every [[run]] names the classes on track");
  }
  // A kind that scores points must say how long it is; for the others the session may be left out,
  // and ProgrammeRun's default stays.
  if (!sessionGiven && meeting::scoresPoints(read.kind)) {
    return fail(line, prefix + "session",
                "a heat or a final is a race: its session is a time (\"15min\") or a number "
                "of laps (\"10laps\")");
  }
  // The three lists grow together and only for an accepted run, which keeps their indexes in step.
  programme_.runs.push_back(std::move(read));
  classesLines_.push_back(classesLine);
  gridLines_.push_back(gridLine);
  return true;
}

// Writes straight into the caller's grid, which readRun drops with its local run on a fault. What
// each rule demands is checked after the loop, when all the keys are known.
bool Reading::readGrid(const toml::key& key, const toml::node& value, meeting::GridRule* grid) {
  const auto* table = value.as_table();
  if (table == nullptr) {
    return fail(key, "run.",
                "is a table: grid = { rule = \"inverted-top\", count = 8, runs = [...] }");
  }
  const std::string prefix = "run.grid.";
  std::optional<meeting::GridKind> kind;
  for (const auto& [gridKey, item] : *table) {
    const std::string_view name = gridKey.str();
    if (name == "rule") {
      const auto rule = text(gridKey, item, prefix, false);
      if (!rule) return false;
      if (*rule == "inverted-top") kind = meeting::GridKind::kInvertedTop;
      if (*rule == "points") kind = meeting::GridKind::kPoints;
      if (*rule == "best-lap") kind = meeting::GridKind::kBestLap;
      if (*rule == "combined-positions") kind = meeting::GridKind::kCombinedPositions;
      // TOML allows a key once per table, so kind was empty before these comparisons; if it still
      // is, the word is none of the four.
      if (!kind) {
        return fail(gridKey, prefix,
                    "is \"inverted-top\", \"points\", \"best-lap\" or \"combined-positions\"");
      }
    } else if (name == "count") {
      const auto* number = item.as_integer();
      // Zero is refused here, so that a count of 0 can mean "not given" in the checks below.
      if (number == nullptr || number->get() < 1 || number->get() > 99) {
        return fail(gridKey, prefix, "is the number of cars inverted, 1 to 99");
      }
      grid->count = static_cast<int>(number->get());
    } else if (name == "runs") {
      const auto runs = names(gridKey, item, prefix, false);
      if (!runs) return false;
      grid->runs = *runs;
    } else {
      return fail(gridKey, prefix, "is no key of a grid (rule, count, runs)");
    }
  }
  const int line = lineOf(key.source());
  if (!kind) return fail(line, prefix + "rule", "a grid names its rule");
  grid->kind = *kind;
  // Each rule takes its own set of keys, and a key it has no use for is a fault too. A count of 8
  // with one run suits "inverted-top"; the same count with "best-lap" is refused, although the key
  // itself was read without complaint.
  switch (*kind) {
    case meeting::GridKind::kInvertedTop:
      if (grid->count == 0) {
        return fail(line, prefix + "count", "an inverted grid says how many cars it inverts");
      }
      if (grid->runs.size() != 1) {
        return fail(line, prefix + "runs", "an inverted grid names the one run it inverts");
      }
      break;
    case meeting::GridKind::kPoints:
      if (grid->count != 0 || !grid->runs.empty()) {
        return fail(line, prefix + "rule", "a grid by points takes no count and no runs");
      }
      break;
    case meeting::GridKind::kBestLap:
    case meeting::GridKind::kCombinedPositions:
      if (grid->runs.empty()) return fail(line, prefix + "runs", "the grid names the runs it reads");
      if (grid->count != 0) {
        return fail(line, prefix + "count", "only an inverted grid has a count");
      }
      break;
    // None of the rule words above gives kNone, so a file does not lead here.
    case meeting::GridKind::kNone:
      break;
  }
  return true;
}

bool Reading::readPoints(const toml::key& key, const toml::node& value) {
  const auto* table = value.as_table();
  if (table == nullptr) return fail(key, "", "is a table: [points]");
  const std::string prefix = "points.";
  // Filled in place; a fault part way leaves it incomplete, but the whole Reading is then given
  // up.
  meeting::PointsTable& points = programme_.points;
  bool scaleGiven = false;
  for (const auto& [pointsKey, item] : *table) {
    const std::string_view name = pointsKey.str();
    if (name == "table") {
      const auto* array = item.as_array();
      if (array == nullptr || array->empty() || array->size() > 99) {
        return fail(pointsKey, prefix,
                    "is the points of first place, second place, ...: [25, 23, 22]");
      }
      // The position in the list is the place: [25, 23, 22] puts 25 at index 0 for first place. A
      // score of 0 is allowed.
      for (const toml::node& score : *array) {
        const auto* number = score.as_integer();
        if (number == nullptr || number->get() < 0 || number->get() > 9999) {
          return fail(lineOf(score.source()), prefix + "table",
                      "each place scores a whole number of points, 0 to 9999");
        }
        points.points.push_back(static_cast<int>(number->get()));
      }
      scaleGiven = true;
    } else if (name == "dropped") {
      const auto* number = item.as_integer();
      if (number == nullptr || number->get() < 0 || number->get() > 99) {
        return fail(pointsKey, prefix, "is the number of worst rounds dropped, 0 to 99");
      }
      points.dropped = static_cast<int>(number->get());
    } else if (name == "tie_break") {
      const auto tieBreak = text(pointsKey, item, prefix, false);
      if (!tieBreak) return false;
      if (*tieBreak == "count-back") {
        points.tieBreak = meeting::TieBreak::kCountBack;
      } else if (*tieBreak == "best-lap") {
        points.tieBreak = meeting::TieBreak::kBestLap;
      } else {
        return fail(pointsKey, prefix, "is \"count-back\" or \"best-lap\"");
      }
    } else {
      return fail(pointsKey, prefix, "is no key of the points (table, dropped, tie_break)");
    }
  }
  // The table is the one required key; dropped and tie_break keep their defaults when left out.
  if (!scaleGiven) {
    return fail(lineOf(key.source()), prefix + "table", "the points name what each place scores");
  }
  pointsGiven_ = true;
  return true;
}

// Checks what one table alone cannot show: that names lead to something in the file, and that a
// grid reads only runs held earlier. On success it moves the programme into the event.
bool Reading::checkProgramme(const toml::table& top) {
  // Any one of the four sections makes the file a day's programme. With none of them
  // event_.programme stays unset, and chooseRun then refuses.
  const bool given =
      !programme_.classes.empty() || !programme_.runs.empty() || pointsGiven_ || meetingName_;
  if (!given) return true;
  if (programme_.runs.empty()) {
    // There is no run to point at, so the fault takes the line of another section of the
    // programme, the first found of class, points and meeting.
    const auto* node = top.get("class");
    if (node == nullptr) node = top.get("points");
    if (node == nullptr) node = top.get("meeting");
    return fail(node != nullptr ? lineOf(node->source()) : 0, "run",
                "the day's programme names its runs: one [[run]] table per run");
  }
  for (std::size_t i = 0; i < programme_.runs.size(); ++i) {
    const meeting::ProgrammeRun& run = programme_.runs[i];
    for (const std::string& raceClass : run.classes) {
      if (programme_.raceClass(raceClass) == nullptr) {
        return fail(classesLines_[i], "run.classes",
                    "\"" + raceClass + "\" is no [[class]] of the file");
      }
    }
    for (const std::string& from : run.grid.runs) {
      const int index = programme_.runIndex(from);
      if (index < 0) {
        return fail(gridLines_[i], "run.grid.runs", "\"" + from + "\" is no [[run]] of the file");
      }
      // A run's index is its place in the day, so the grid may name only lower ones. With
      // qualifying at 0, a heat at 1 and a final at 2, the final may read the heat (1 < 2), but
      // the heat may read neither the final (2 >= 1) nor itself (1 >= 1).
      if (index >= static_cast<int>(i)) {
        return fail(gridLines_[i], "run.grid.runs",
                    "\"" + from + "\" is not held before \"" + run.name + "\"");
      }
    }
    // Tested here and not in readGrid, so that it does not matter which of the two sections is
    // read first.
    if (run.grid.kind == meeting::GridKind::kPoints && !pointsGiven_) {
      return fail(gridLines_[i], "run.grid.rule", "a grid by points needs the [points] table");
    }
  }
  // Without a "meeting" key the event's title serves as the name, and without a title the name is
  // empty.
  programme_.meeting = meetingName_ ? *meetingName_ : event_.title.value_or(std::string());
  // programme_ is moved from here on and must not be used again.
  event_.programme = std::move(programme_);
  return true;
}

}  // namespace

// On failure *event is left as it was, and on success *error is. A fault in the TOML itself comes
// with an empty key, since no key of the event is at issue.
bool readEventFile(std::string_view text, EventFile* event, EventError* error) {
  toml::parse_result parsed = toml::parse(text);
  if (!parsed) {
    const toml::parse_error& fault = parsed.error();
    *error = {lineOf(fault.source()), std::string(), std::string(fault.description())};
    return false;
  }
  // The reading fills this local event, which is declared before the Reading that refers to it;
  // the caller's event is replaced in one step at the end.
  EventFile read;
  Reading reading(read);
  if (!reading.readTop(parsed.table())) {
    *error = reading.error();
    return false;
  }
  *event = std::move(read);
  return true;
}

bool loadEventFile(system::FileSystem& files, const std::string& path, EventFile* event,
                   std::string* error) {
  std::string text;
  system::FileFailure failure = system::FileFailure::kNone;
  if (!files.readFile(path, kMaxEventBytes, &text, &failure)) {
    *error =
        path + ": " +
        (failure == system::FileFailure::kPathNotFound ? std::string("cannot be read: no such file")
         : failure == system::FileFailure::kNotAFile   ? std::string("is not a regular file")
         : failure == system::FileFailure::kTooLarge
             ? "is larger than " + std::to_string(kMaxEventBytes >> 20) +
                   " MiB, far more than an event file"
             : "cannot be read: " + std::string(system::fileFailureMessage(failure)));
    return false;
  }
  EventError bad;
  if (!readEventFile(text, event, &bad)) {
    *error = path + (bad.line > 0 ? ":" + std::to_string(bad.line) : std::string()) + ": " +
             (bad.key.empty() ? std::string() : "key '" + bad.key + "': ") + bad.message;
    return false;
  }
  return true;
}

// Narrows the event to the named run: its session, the entries that take part, and the run's other
// cars on the keys left free. The work is done on a copy, so a failure leaves *event as it was.
bool chooseRun(EventFile* event, std::string_view name, std::string* error) {
  if (!event->programme) {
    *error = "has no day's programme: --run names one of its [[run]] tables";
    return false;
  }
  // This and run below point into *event, not into the copy. They hold until the final assignment
  // replaces *event, and nothing may use them after it.
  const meeting::Programme& programme = *event->programme;
  const meeting::ProgrammeRun* run = programme.run(name);
  if (run == nullptr) {
    std::string runs;
    for (const meeting::ProgrammeRun& each : programme.runs) {
      runs += (runs.empty() ? "" : ", ") + ("\"" + each.name + "\"");
    }
    *error = "no run of the day is named \"" + std::string(name) + "\"; its runs are " + runs;
    return false;
  }
  EventFile chosen = *event;
  chosen.session = run->session;
  for (run::Entry& entry : chosen.entries) {
    if (!entry.entered()) continue;
    // An entry stays if its own class is one of the run's, or if classInRun finds a class for its
    // team, so an entry without a class can still be matched by its car.
    const bool inRun =
        std::find(run->classes.begin(), run->classes.end(), entry.carClass) != run->classes.end() ||
        !meeting::classInRun(programme, *run, entry.team).empty();
    // Blanking the entry also frees its key for the loop below.
    if (!inRun) entry = run::Entry{};
  }
  constexpr auto kKeys = static_cast<std::size_t>(run::kCars);
  // Moves only forward: the keys below it either have an entry or have just been given a car.
  std::size_t key = 0;
  for (const std::string& className : run->classes) {
    // raceClass is dereferenced unchecked because checkProgramme refused any run that names a
    // class the file lacks.
    for (const std::string& car : programme.raceClass(className)->cars) {
      // A car whose name is the team of a remaining entry has its key already and needs no second
      // one.
      const bool entered = std::any_of(chosen.entries.begin(), chosen.entries.end(),
                                       [&car](const run::Entry& e) { return e.team == car; });
      if (entered) continue;
      while (key < kKeys && chosen.entries[key].entered()) ++key;
      if (key == kKeys) {
        *error = "the classes of \"" + run->name + "\" name more cars than the eight car keys";
        return false;
      }
      // The step past the key is needed because setting cars does not make its entry entered, so
      // the next car would land on the same key. With entries at indexes 0 and 2, three more cars
      // go to 1, 3 and 4.
      chosen.cars[key++] = car;
    }
  }
  *event = std::move(chosen);
  return true;
}

// The limit goes to the conversion because lengths differ between the encodings: an accented e is
// two bytes in UTF-8 and one in code page 437. Cutting the team's name to length beforehand could
// split a character.
std::string identifierOf(const run::Entry& entry) {
  return charset::utf8ToCp437(entry.team, run::kIdentifierLength);
}

}  // namespace korvelin::event
