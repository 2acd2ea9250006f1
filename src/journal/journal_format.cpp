/*
 * Turns run values into the text of journal lines and reads single fields back. eventLine stamps
 * and joins a line from fields already formatted by the other writers, and setUpFields and
 * eventSetUpLines gather a whole set-up that way. The readers take one field already cut from its
 * line and answer nullopt when it is malformed, leaving the wording of the error to the caller.
 * Nothing here keeps state between calls.
 */
#include "journal/journal_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "run/clock.hpp"

namespace korvelin::journal {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int hexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

std::string headerLine() {
  return std::string(kFormatName) + " " + std::to_string(kFormatVersion) + "\n";
}

std::string numberField(float value) {
  char text[32];
  // Without a precision to_chars gives the shortest text that from_chars reads back as the
  // same single: 36072.34 rather than 36072.3398.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc()) return "0";
  return std::string(text, end);
}

std::optional<float> readNumberField(std::string_view field) {
  if (field.empty()) return std::nullopt;
  // from_chars takes no "+"; a sign is only ever "-", and "inf" or "nan" are no numbers here.
  const char first = field[0] == '-' && field.size() > 1 ? field[1] : field[0];
  if (!isDigit(first) && first != '.') return std::nullopt;
  float value = 0;
  // The general format takes exponents too, which numberField may write for very large or very
  // small values.
  const auto [end, error] =
      std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::general);
  // The whole field must be used up: 0.75x stops at the x and is refused, as is a number beyond a
  // single's range.
  if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string quotedField(std::string_view text) {
  std::string field = "\"";
  for (const char ch : text) {
    // A plain char may be signed; as unsigned, byte 0xE9 stays 233, so the range test holds and
    // the shift below gives \xe9.
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      field += '\\';
      field += ch;
    } else if (b >= 0x20 && b < 0x7F) {
      field += ch;
    } else {
      field += "\\x";
      field += kHexDigits[b >> 4];
      field += kHexDigits[b & 15];
    }
  }
  field += '"';
  return field;
}

std::optional<std::string> readQuotedField(std::string_view field) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = 1; i + 1 < field.size(); ++i) {
    const char ch = field[i];
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || b < 0x20 || b >= 0x7F) return std::nullopt;
    if (ch != '\\') {
      text += ch;
      continue;
    }
    // A backslash right before the closing quote has nothing to escape: in "a\" it stands at index
    // 2 of 4 characters, and the field is refused.
    if (i + 2 >= field.size()) return std::nullopt;
    const char next = field[++i];
    if (next == '"' || next == '\\') {
      text += next;
    } else if (next == 'x' && i + 3 < field.size()) {
      // Here i stands on the x, and both digits lie before the closing quote: \x41 gives 4 * 16 +
      // 1 = 65, the letter A.
      const int high = hexValue(field[i + 1]);
      const int low = hexValue(field[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      text += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return text;
}

std::string timeOfDayText(float clock) {
  // The clock counts hundredths; its single-precision value lies within a hair of one.
  long hundredths = std::lround(static_cast<double>(clock) * 100.0);
  if (hundredths < 0) hundredths = 0;
  // Wrapping after the rounding makes a value that rounds up to a full day read 00:00:00.00.
  hundredths %= run::kSecondsPerDay * 100L;
  char text[16];
  const long seconds = hundredths / 100;
  // 36072.34 is 3607234 hundredths, so 36072 seconds: 10 hours, 601 % 60 = 1 minute, 12 seconds
  // and 34 hundredths, shown as 10:01:12.34.
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%02ld", seconds / 3600, seconds / 60 % 60,
                seconds % 60, hundredths % 100);
  return text;
}

bool isTimeOfDayField(std::string_view field) {
  static constexpr std::string_view kShape = "00:00:00.00";
  if (field.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A 0 in the shape stands for any digit; the colons and the point must match exactly. Ranges
    // are not looked at, so 99:99:99.99 passes.
    if (kShape[i] == '0' ? !isDigit(field[i]) : field[i] != kShape[i]) return false;
  }
  return true;
}

std::string_view unitsField(run::Units units) {
  return units == run::Units::kEnglish ? "english" : "metric";
}

std::string sessionFields(const run::Session& session) {
  switch (session.kind) {
    case run::SessionKind::kTimedRace:
      return std::string(session::kTime) + " " + std::to_string(session.seconds);
    case run::SessionKind::kLapRace:
      return std::string(session::kLaps) + " " + std::to_string(session.laps);
    case run::SessionKind::kPractice:
      break;
  }
  return std::string(session::kPractice);
}

std::string eventLine(float clock, std::string_view word, std::string_view fields) {
  std::string line = timeOfDayText(clock);
  line += ' ';
  line += word;
  if (!fields.empty()) {
    line += ' ';
    line += fields;
  }
  line += '\n';
  return line;
}

std::string setUpFields(const run::SetUp& setUp) {
  std::string fields = std::string(unitsField(setUp.units)) + " " + numberField(setUp.trackLength);
  // The reader finds each identifier by its position, so every car is written, in order, even when
  // its identifier is empty.
  for (int car = 1; car <= run::kCars; ++car) fields += " " + quotedField(setUp.identifier(car));
  return fields + " " + sessionFields(setUp.session);
}

std::string eventSetUpLines(float clock, const run::SetUp& setUp) {
  std::string lines;
  if (!setUp.title.empty()) lines += eventLine(clock, event::kTitle, quotedField(setUp.title));
  const run::RaceRules& r = setUp.rules;
  // Default rules get no line. Otherwise all six values are written, since the reader demands
  // exactly six and assigns them by this order.
  if (r != run::RaceRules{}) {
    lines += eventLine(clock, event::kRules,
                       std::to_string(r.minimumPitSeconds) + " " + std::to_string(r.mandatoryStops) +
                           " " + std::to_string(r.maximumStintSeconds) + " " +
                           std::to_string(r.minimumDriveSeconds) + " " +
                           std::to_string(r.pitsClosedFirstSeconds) + " " +
                           std::to_string(r.pitsClosedLastSeconds));
  }
  for (int car = 1; car <= run::kCars; ++car) {
    const run::Entry& entry = setUp.entry(car);
    // Skipping a car leaves no doubt about the others, because each entry line carries its own car
    // number.
    if (!entry.entered()) continue;
    std::string fields = std::to_string(car) + " " + quotedField(entry.team) + " " +
                         quotedField(entry.carClass);
    for (const std::string& driver : entry.drivers) fields += " " + quotedField(driver);
    lines += eventLine(clock, event::kEntry, fields);
  }
  return lines;
}

}  // namespace korvelin::journal
