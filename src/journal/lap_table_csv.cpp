#include "journal/lap_table_csv.hpp"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "charset/cp437.hpp"
#include "figures/time_text.hpp"
#include "journal/journal_format.hpp"
#include "run/lap_flags.hpp"

namespace korvelin::journal {
namespace {

// The identifier as the screen shows it, in UTF-8, without the blanks and NULs that pad it.
std::string identifierText(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  std::string text;
  for (const char ch : name)
    charset::appendUtf8(text, charset::cp437ToUnicode(static_cast<std::uint8_t>(ch)));
  return text;
}

// A field quoted when it holds a comma, a quote or a line end, its quotes doubled.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char ch : text) {
    if (ch == '"') field += '"';
    field += ch;
  }
  field += '"';
  return field;
}

// The lap's time as the report shows it, without the blank in front.
std::string lapTimeText(float seconds) {
  std::string text = figures::timeText(seconds, 3);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// The same time in seconds with its three decimals: exactly what the time text says.
std::string secondsText(float seconds) {
  const figures::ShownTime shown = figures::shownTime(seconds);
  const long long whole = static_cast<long long>(shown.minutes) * 60 + shown.thousandths / 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%03d", whole, shown.thousandths % 1000);
  return text;
}

}  // namespace

std::string lapTableCsv(const JournalRun& run) {
  std::string csv = kCsvHeader;
  csv += "\r\n";
  for (int car = 1; car <= run::kCars; ++car) {
    const run::Car& c = run.model.car(car);
    const std::string identifier = csvField(identifierText(run.model.setUp().identifier(car)));
    const std::vector<run::LapFlag> flags = run::lapFlags(c);
    for (int lap = 1; lap <= c.lapCount(); ++lap) {
      const run::Lap& l = c.lap(lap);
      csv += std::to_string(car) + "," + identifier + "," + std::to_string(lap) + "," +
             lapTimeText(l.seconds) + "," + secondsText(l.seconds) + "," +
             timeOfDayText(l.endClock) + "," +
             std::string(run::lapFlagWord(flags[static_cast<std::size_t>(lap - 1)])) + "\r\n";
    }
  }
  return csv;
}

}  // namespace korvelin::journal
