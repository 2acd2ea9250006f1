/*
 * Builds the text lines of a timing feed, one function to a record type. The builders turn their
 * arguments into fields, join them with commas and hand the result to record, which adds the
 * command and the line end. Texts and times go through quoted, while plain numbers are written
 * bare. Nothing is kept between calls, so the order and timing of records rest with the caller.
 */
#include "rmonitor/rmonitor_records.hpp"

#include <cstdio>

#include "run/clock.hpp"

namespace korvelin::rmonitor {
namespace {

constexpr long long kThousandthsPerDay = run::kSecondsPerDay * 1000LL;

// Takes fields already joined and quoted, and neither checks nor escapes them: a raw comma in one
// would shift the fields after it.
std::string record(std::string_view command, std::string_view fields) {
  std::string text = "$";
  text += command;
  text += ',';
  text += fields;
  text += kRecordEnd;
  return text;
}

// A missing number gives an empty field between its commas, so the fields after it keep their
// places.
std::string optionalNumber(std::optional<int> number) {
  return number ? std::to_string(*number) : std::string();
}

}  // namespace

std::string timeField(long long thousandths) {
  // Division and remainder keep the sign in C++, so a negative count would put minus signs inside
  // the parts.
  if (thousandths < 0) thousandths = 0;
  const long long seconds = thousandths / 1000;
  char text[48];
  // Hours take no remainder, so they can pass 23: 90061234 gives 90061 seconds and is written
  // 25:01:01.234.
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60, thousandths % 1000);
  return text;
}

std::string wholeTimeField(long long seconds) {
  if (seconds < 0) seconds = 0;
  char text[40];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::string quoted(std::string_view text) {
  std::string field = "\"";
  for (const char ch : text) {
    if (ch == '"') {
      field += '\'';
    } else if (ch == ',') {
      field += ';';
    } else if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
      // The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from passing as
      // control characters; they are copied unchanged.
      field += ' ';
    } else {
      field += ch;
    }
  }
  field += '"';
  return field;
}

std::string heartbeatRecord(int lapsToGo, long long secondsToGo, long long timeOfDay,
                            long long raceSeconds, std::string_view flag) {
  // Cut to six bytes first, then filled with blanks, so the field has one width: "Red" gets three
  // blanks.
  std::string padded(flag.substr(0, 6));
  padded.resize(6, ' ');
  // Only the time of day wraps: 90000 is written 01:00:00 there, but 25:00:00 as race time.
  return record("F", std::to_string(lapsToGo) + "," + quoted(wholeTimeField(secondsToGo)) + "," +
                         quoted(wholeTimeField(timeOfDay % run::kSecondsPerDay)) + "," +
                         quoted(wholeTimeField(raceSeconds)) + "," + quoted(padded));
}

std::string competitorRecord(std::string_view registration, std::string_view number,
                             long transponder, std::string_view firstName,
                             std::string_view lastName, std::string_view nationality,
                             int classNumber) {
  return record("A", quoted(registration) + "," + quoted(number) + "," + std::to_string(transponder) +
                         "," + quoted(firstName) + "," + quoted(lastName) + "," +
                         quoted(nationality) + "," + std::to_string(classNumber));
}

std::string extendedCompetitorRecord(std::string_view registration, std::string_view number,
                                     int classNumber, std::string_view firstName,
                                     std::string_view lastName, std::string_view nationality,
                                     std::string_view additional) {
  // The class number stands third here, before the names, whereas $A ends with it.
  return record("COMP", quoted(registration) + "," + quoted(number) + "," +
                            std::to_string(classNumber) + "," + quoted(firstName) + "," +
                            quoted(lastName) + "," + quoted(nationality) + "," + quoted(additional));
}

std::string runRecord(long number, std::string_view description) {
  return record("B", std::to_string(number) + "," + quoted(description));
}

std::string classRecord(int number, std::string_view description) {
  return record("C", std::to_string(number) + "," + quoted(description));
}

std::string settingRecord(std::string_view name, std::string_view value) {
  return record("E", quoted(name) + "," + quoted(value));
}

std::string racePositionRecord(int position, std::string_view registration,
                               std::optional<int> laps, long long totalThousandths) {
  // Without laps the time is still written, as in $G,3,"12",,"00:00:00.000".
  return record("G", std::to_string(position) + "," + quoted(registration) + "," +
                         optionalNumber(laps) + "," + quoted(timeField(totalThousandths)));
}

std::string bestLapPositionRecord(int position, std::string_view registration,
                                  std::optional<int> bestLap, long long bestThousandths) {
  return record("H", std::to_string(position) + "," + quoted(registration) + "," +
                         optionalNumber(bestLap) + "," + quoted(timeField(bestThousandths)));
}

std::string initRecord(long long timeOfDayThousandths, std::string_view date) {
  // The remainder makes a count of exactly one day 00:00:00.000 rather than 24:00:00.000.
  return record("I",
                quoted(timeField(timeOfDayThousandths % kThousandthsPerDay)) + "," + quoted(date));
}

std::string passingRecord(std::string_view registration, long long lapThousandths,
                          long long totalThousandths) {
  return record("J", quoted(registration) + "," + quoted(timeField(lapThousandths)) + "," +
                         quoted(timeField(totalThousandths)));
}

}  // namespace korvelin::rmonitor
