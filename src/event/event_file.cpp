#include "event/event_file.hpp"

// The parser reports its faults as a result rather than throwing, and none of its writers
// are needed.
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include <set>
#include <utility>

#include "charset/cp437.hpp"
#include "run/session.hpp"

namespace korvelin::event {
namespace {

int lineOf(const toml::source_region& where) { return static_cast<int>(where.begin.line); }

// The reading of one file: the first fault ends it.
class Reading {
 public:
  explicit Reading(EventFile& event) : event_(event) {}

  bool readTop(const toml::table& top);
  const EventError& error() const { return error_; }

 private:
  bool fail(int line, std::string key, std::string message) {
    error_ = {line, std::move(key), std::move(message)};
    return false;
  }
  bool fail(const toml::key& key, const std::string& prefix, std::string message) {
    return fail(lineOf(key.source()), prefix + std::string(key.str()), std::move(message));
  }
  std::optional<std::string> text(const toml::key& key, const toml::node& value,
                                  const std::string& prefix, bool mayBeEmpty);
  std::optional<int> seconds(const toml::key& key, const toml::node& value,
                             const std::string& prefix);
  bool readRules(const toml::key& key, const toml::node& value);
  bool readEntries(const toml::key& key, const toml::node& value);
  bool readEntry(const toml::table& entry, int line);

  EventFile& event_;
  EventError error_;
};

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
    if (n < 0 || n > run::kLongestRaceSeconds) {
      fail(key, prefix, "is 0 to " + std::to_string(run::kLongestRaceSeconds) + " seconds");
      return std::nullopt;
    }
    return static_cast<int>(n);
  }
  if (const auto* string = value.as_string()) {
    const std::optional<run::Session> time = run::readRaceLength(string->get());
    if (time && time->kind == run::SessionKind::kTimedRace) return time->seconds;
  }
  fail(key, prefix, "is a number of seconds or a time such as \"1h15min\", \"30min\", \"90s\"");
  return std::nullopt;
}

bool Reading::readTop(const toml::table& top) {
  for (const auto& [key, value] : top) {
    const std::string_view name = key.str();
    if (name == "title") {
      const auto title = text(key, value, "", true);
      if (!title) return false;
      event_.title = *title;
    } else if (name == "session") {
      const auto words = text(key, value, "", false);
      if (!words) return false;
      const std::optional<run::Session> session =
          *words == "practice" ? std::optional<run::Session>(run::Session{})
                               : run::readRaceLength(*words);
      if (!session) {
        return fail(key, "",
                    "is \"practice\", a time (\"6h\", \"1h30min\") or a number of laps "
                    "(\"150laps\")");
      }
      event_.session = *session;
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
      if (!length || !(*length > 0) || *length > 1000 || !(value.is_number())) {
        return fail(key, "", "is a length above 0 (in kilometres, or miles for english units)");
      }
      event_.trackLength = static_cast<float>(*length);
    } else if (name == "rules") {
      if (!readRules(key, value)) return false;
    } else if (name == "entry") {
      if (!readEntries(key, value)) return false;
    } else {
      return fail(key, "",
                  "is no key of an event file (title, session, units, track_length, [rules], "
                  "[[entry]])");
    }
  }
  // A timed race whose pit lane is closed from its start to its end has no stop to make.
  const run::RaceRules& rules = event_.rules;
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
      std::set<std::string> seen;
      for (const toml::node& driver : *drivers) {
        const auto* driverName = driver.as_string();
        if (driverName == nullptr || driverName->get().empty()) {
          return fail(lineOf(driver.source()), prefix + "drivers", "each driver is a name in double quotes");
        }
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
  if (!car) return fail(line, prefix + "car", "every [[entry]] names its car");
  if (!teamGiven) return fail(line, prefix + "team", "every [[entry]] names its team");
  event_.entries[static_cast<std::size_t>(*car - 1)] = std::move(read);
  return true;
}

}  // namespace

bool readEventFile(std::string_view text, EventFile* event, EventError* error) {
  toml::parse_result parsed = toml::parse(text);
  if (!parsed) {
    const toml::parse_error& fault = parsed.error();
    *error = {lineOf(fault.source()), std::string(), std::string(fault.description())};
    return false;
  }
  EventFile read;
  Reading reading(read);
  if (!reading.readTop(parsed.table())) {
    *error = reading.error();
    return false;
  }
  *event = std::move(read);
  return true;
}

std::string identifierOf(const run::Entry& entry) {
  return charset::utf8ToCp437(entry.team, run::kIdentifierLength);
}

}  // namespace korvelin::event
