/*
 * Cuts a byte stream into records, checks each strictly against a table of field layouts and
 * applies it to a scoreboard in memory, which can then be compared with the program's standings.
 * Bytes enter through take, which passes each complete line to readRmonitorRecord and the result
 * to apply. The first error stays in error_ and makes every later take fail, so the board keeps
 * the state it had at that point. A competitor must be announced before a record may report its
 * laps or times.
 */
#include "support/rmonitor_reader.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "standings/standings.hpp"

namespace korvelin::testing {
namespace {

// The field types of the protocol's records.
enum class Type {
  kNumber,          // Digits.
  kNumberOrEmpty,   // Digits or nothing (laps of a competitor without one).
  kText,            // "…", no double quote inside.
  kTime,            // "HH:MM:SS.sss"
  kWholeTime,       // "HH:MM:SS"
  kFlag,            // "Green ", "Yellow", "Red   ", "Finish" or six blanks.
};

// The types stand in the order of the fields on the line; the command itself is not among them.
struct Layout {
  std::string_view command;
  std::vector<Type> fields;
};

const std::vector<Layout>& layouts() {
  using T = Type;
  // Built once and never changed, so the pointer that readRmonitorRecord takes into it stays
  // valid.
  static const std::vector<Layout> all = {
      {"F", {T::kNumber, T::kWholeTime, T::kWholeTime, T::kWholeTime, T::kFlag}},
      {"A", {T::kText, T::kText, T::kNumber, T::kText, T::kText, T::kText, T::kNumber}},
      {"COMP", {T::kText, T::kText, T::kNumber, T::kText, T::kText, T::kText, T::kText}},
      {"B", {T::kNumber, T::kText}},
      {"C", {T::kNumber, T::kText}},
      {"E", {T::kText, T::kText}},
      {"G", {T::kNumber, T::kText, T::kNumberOrEmpty, T::kTime}},
      {"H", {T::kNumber, T::kText, T::kNumberOrEmpty, T::kTime}},
      {"I", {T::kTime, T::kText}},
      {"J", {T::kText, T::kTime, T::kTime}},
  };
  return all;
}

// Nothing at all is no number, which is why checkField tests for an empty field separately where
// one is allowed.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char ch : text) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

// A 9 in shape stands for any digit; every other character must match itself. "12:34:56" fits
// "99:99:99", while "1:34:56" already fails on its length.
bool shaped(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) {
      return false;
    }
  }
  return true;
}

bool quotedText(std::string_view field) {
  // The length test keeps a single quote character from counting as both the opening and the
  // closing one, and size() - 2 from wrapping around.
  return field.size() >= 2 && field.front() == '"' && field.back() == '"' &&
         field.substr(1, field.size() - 2).find('"') == std::string_view::npos;
}

// What is wrong with field as one of type; empty when nothing is.
std::string checkField(std::string_view field, Type type) {
  switch (type) {
    case Type::kNumber:
      return allDigits(field) ? "" : "not a number";
    case Type::kNumberOrEmpty:
      return field.empty() || allDigits(field) ? "" : "not a number";
    case Type::kText:
      return quotedText(field) ? "" : "not a quoted text";
    case Type::kTime:
      // Both tests are needed: the shape insists on the thousandths, which rmonitorSeconds takes
      // as optional, and rmonitorSeconds checks the ranges. "12:60:00.000" has the right shape but
      // is refused for its minutes.
      return quotedText(field) && shaped(field.substr(1, field.size() - 2), "99:99:99.999") &&
                     rmonitorSeconds(field.substr(1, field.size() - 2))
                 ? ""
                 : "not a time HH:MM:SS.sss";
    case Type::kWholeTime:
      // Here the shape rules out thousandths, which rmonitorSeconds alone would accept.
      return quotedText(field) && shaped(field.substr(1, field.size() - 2), "99:99:99") &&
                     rmonitorSeconds(field.substr(1, field.size() - 2))
                 ? ""
                 : "not a time HH:MM:SS";
    case Type::kFlag: {
      if (!quotedText(field)) return "not a quoted flag";
      const std::string_view flag = field.substr(1, field.size() - 2);
      // The padding belongs to the value: "Green" without its blank is not a flag.
      for (std::string_view known : {"Green ", "Yellow", "Red   ", "Finish", "      "}) {
        if (flag == known) return "";
      }
      return "not a flag";
    }
  }
  return "unknown type";
}

}  // namespace

// Takes a time without its quotes, with or without thousandths, up to 23:59:59.999. "01:02:03.450"
// gives 3600 + 120 + 3 + 0.45 = 3723.45.
std::optional<double> rmonitorSeconds(std::string_view field) {
  if (!shaped(field, "99:99:99.999") && !shaped(field, "99:99:99")) return std::nullopt;
  // The shape has fixed every position, so the parts can be cut out by offset and hold digits
  // only.
  const int hours = std::atoi(std::string(field.substr(0, 2)).c_str());
  const int minutes = std::atoi(std::string(field.substr(3, 2)).c_str());
  const int seconds = std::atoi(std::string(field.substr(6, 2)).c_str());
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  double value = hours * 3600.0 + minutes * 60.0 + seconds;
  // Only the long form has 12 characters. Its three digits are whole thousandths: "045" adds
  // 0.045.
  if (field.size() == 12) value += std::atoi(std::string(field.substr(9, 3)).c_str()) / 1000.0;
  return value;
}

// Reads one line without its line end. On failure it returns nothing and describes the problem in
// *error, which must not be null; on success *error is left alone.
std::optional<RmonitorRecord> readRmonitorRecord(std::string_view line, std::string* error) {
  if (line.empty() || line.front() != '$') {
    *error = "a record starts with $";
    return std::nullopt;
  }
  if (line.find_first_of("\r\n") != std::string_view::npos) {
    *error = "a line end inside a record";
    return std::nullopt;
  }
  // Fields split at commas outside double quotes.
  std::vector<std::string> raw;
  std::string field;
  bool inQuotes = false;
  for (const char ch : line.substr(1)) {
    // The quotes stay in the field, as checkField needs them to tell a text from a number.
    // $C,5,"A, B" splits into C, 5 and "A, B": the comma inside the quotes does not separate.
    if (ch == '"') inQuotes = !inQuotes;
    if (ch == ',' && !inQuotes) {
      raw.push_back(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  // The last field has no comma after it. This also means raw has at least one entry, so front()
  // below is valid even for a lone $, whose command is empty and unknown.
  raw.push_back(field);
  if (inQuotes) {
    *error = "an unended quote";
    return std::nullopt;
  }
  const std::string command = raw.front();
  const Layout* layout = nullptr;
  for (const Layout& l : layouts()) {
    if (l.command == command) layout = &l;
  }
  if (layout == nullptr) {
    *error = "unknown command " + command;
    return std::nullopt;
  }
  // raw[0] is the command, hence the one less here and the i + 1 below.
  if (raw.size() - 1 != layout->fields.size()) {
    *error = "$" + command + " has " + std::to_string(raw.size() - 1) + " fields, not " +
             std::to_string(layout->fields.size());
    return std::nullopt;
  }
  RmonitorRecord record;
  record.command = command;
  for (std::size_t i = 0; i < layout->fields.size(); ++i) {
    const std::string& f = raw[i + 1];
    const std::string problem = checkField(f, layout->fields[i]);
    if (!problem.empty()) {
      *error = "$" + command + " field " + std::to_string(i + 1) + " '" + f + "': " + problem;
      return std::nullopt;
    }
    // From here on the quotes are gone, so an empty text and an omitted number look alike; the
    // position in the layout tells them apart.
    record.fields.push_back(quotedText(f) ? f.substr(1, f.size() - 2) : f);
  }
  return record;
}

// The bytes may be split anywhere, even between the carriage return and the line feed: the
// unfinished tail waits in pending_ and is searched again with the next piece.
bool RmonitorScoreboard::take(std::string_view bytes) {
  if (!error_.empty()) return false;
  pending_ += bytes;
  for (std::size_t end; (end = pending_.find("\r\n")) != std::string::npos;) {
    const std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 2);
    std::optional<RmonitorRecord> record = readRmonitorRecord(line, &error_);
    if (!record) {
      // readRmonitorRecord has put the reason in error_; the line is added to show where it arose.
      error_ += " in " + line;
      return false;
    }
    // Applied before it is stored, so records_ holds only records that the board accepted.
    if (!apply(*record)) return false;
    records_.push_back(std::move(*record));
  }
  // A lone line feed, or a carriage return not before one, breaks the record end.
  const std::size_t lf = pending_.find('\n');
  // Complete records are already cut out, so a line feed found here had no carriage return before
  // it. A stray carriage return shows up when its record ends, in readRmonitorRecord.
  if (lf != std::string::npos) {
    error_ = "a line feed without its carriage return";
    return false;
  }
  return true;
}

// Expects a record that passed readRmonitorRecord: the field counts and digits are not checked
// again. It fails only when a result names a registration that is not on the board.
bool RmonitorScoreboard::apply(const RmonitorRecord& record) {
  const auto& f = record.fields;
  // Returns an optional so that it can stand beside nullopt in the conditional expressions below.
  auto number = [](const std::string& text) { return std::optional<int>(std::atoi(text.c_str())); };
  // Empties the competitors and classes only; the heartbeat, the run and the settings stay until
  // their own records replace them.
  if (record.command == "I") {
    competitors_.clear();
    classes_.clear();
    ++resets_;
  } else if (record.command == "C") {
    classes_[*number(f[0])] = f[1];
  } else if (record.command == "F") {
    heartbeat_ = record;
  } else if (record.command == "B") {
    run_ = f[1];
  } else if (record.command == "E") {
    settings_[f[0]] = f[1];
  } else if (record.command == "A" || record.command == "COMP") {
    // Creates the competitor or updates the one with this registration; results it already has are
    // kept when it is announced again.
    RmonitorCompetitor& c = competitors_[f[0]];
    c.number = f[1];
    c.lastName = f[4];
    // The two announcements differ in order: the class number is the seventh field of A but the
    // third of COMP.
    c.classNumber = *number(f[record.command == "A" ? 6 : 2]);
  } else if (record.command == "G" || record.command == "H" || record.command == "J") {
    // J begins with the registration, G and H with a position.
    const std::string& registration = record.command == "J" ? f[0] : f[1];
    const auto it = competitors_.find(registration);
    if (it == competitors_.end()) {
      error_ = "$" + record.command + " for " + registration + ", no competitor";
      return false;
    }
    RmonitorCompetitor& c = it->second;
    if (record.command == "G") {
      c.racePosition = *number(f[0]);
      // An empty field means no laps are given and stays distinct from 0, which atoi would make of
      // it.
      c.laps = f[2].empty() ? std::nullopt : number(f[2]);
      c.totalTime = f[3];
    } else if (record.command == "H") {
      c.bestPosition = *number(f[0]);
      c.bestLap = f[2].empty() ? std::nullopt : number(f[2]);
      c.bestTime = f[3];
    } else {
      c.lastLapTime = f[1];
      c.lastPassingTotal = f[2];
      // Each J counts as one passing, even when it repeats the times of the one before.
      ++c.passings;
    }
  }
  return true;
}

// Walks the cars of the standings and adds one line for each value that differs, so an empty
// result means agreement. Competitors that only the board has are not looked at.
std::string differencesFromStandings(const RmonitorScoreboard& board,
                                     const standings::Standings& standings, bool lastLaps) {
  std::string differences;
  auto differ = [&](int car, const std::string& what, const std::string& shown, const std::string& expected) {
    if (shown != expected) {
      differences += "car " + std::to_string(car) + " " + what + ": the board shows '" + shown +
                     "', the standings '" + expected + "'\n";
    }
  };
  // Compares times as whole thousandths, rounded because a double may lie just beside the decimal
  // value. A field that is no time becomes a text that no number equals, so it shows up as a
  // difference.
  auto seconds = [](const std::string& field) {
    const std::optional<double> value = rmonitorSeconds(field);
    return value ? std::to_string(std::lround(*value * 1000)) : "no time '" + field + "'";
  };
  // 6123 hundredths become 61230 thousandths. A missing time counts as 0, so the board must then
  // show a time of zero.
  auto thousandths = [](const std::optional<standings::Seconds>& value) {
    return std::to_string(value ? value->hundredths * 10 : 0);
  };
  // Without this an empty standings would agree with every board, and a comparison of nothing
  // would pass.
  if (standings.cars.empty()) differences += "the standings have no car\n";
  for (const standings::CarStanding& car : standings.cars) {
    // The board's registration is the car number in plain decimal: car 7 is looked up as "7".
    const auto it = board.competitors().find(std::to_string(car.car));
    if (it == board.competitors().end()) {
      differences += "car " + std::to_string(car.car) + " is no competitor on the board\n";
      continue;
    }
    const RmonitorCompetitor& c = it->second;
    differ(car.car, "race position", std::to_string(c.racePosition), std::to_string(car.racePosition));
    differ(car.car, "best-lap position", std::to_string(c.bestPosition), std::to_string(car.bestLapPosition));
    // The board may leave out laps it has none of, so no value and 0 count as equal here and for
    // the best lap.
    differ(car.car, "laps", std::to_string(c.laps.value_or(0)), std::to_string(car.laps));
    differ(car.car, "best lap", std::to_string(c.bestLap.value_or(0)), std::to_string(car.bestLap));
    differ(car.car, "best", seconds(c.bestTime), thousandths(car.best));
    differ(car.car, "total", seconds(c.totalTime), thousandths(car.total));
    // The protocol has no escape: the feed sends a quote as an apostrophe, a comma as a semicolon.
    std::string sent = car.identifier;
    for (char& ch : sent) ch = ch == '"' ? '\'' : ch == ',' ? ';' : ch;
    differ(car.car, "name", c.lastName, sent);
    // Compared only when the caller asks for it and the standings have a last lap for the car.
    if (lastLaps && car.last) differ(car.car, "last", seconds(c.lastLapTime), thousandths(car.last));
  }
  return differences;
}

}  // namespace korvelin::testing
