#include "journal/lap_table_csv.hpp"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "charset/cp437.hpp"
#include "figures/time_text.hpp"
#include "journal/journal_format.hpp"
#include "run/hundredths.hpp"
#include "run/lap_flags.hpp"
#include "standings/classification.hpp"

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

// A field quoted when it holds a comma, a quote or a line end, its quotes doubled. A text
// that a spreadsheet would take for a formula (it starts with = + - @, a tab or a CR) gets an
// apostrophe in front inside the quotes, so that it shows as the text it is and never runs.
std::string csvField(std::string_view text) {
  const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) !=
                                            std::string_view::npos;
  if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string field = formula ? "\"'" : "\"";
  for (const char ch : text) {
    if (ch == '"') field += '"';
    field += ch;
  }
  field += '"';
  return field;
}

// The lap's time as the clock measured it, to the hundredth: "1:12.34", "0:59.99".
std::string lapTimeText(run::Hundredths lap) {
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(lap / 6000),
                static_cast<long long>(lap / 100 % 60), static_cast<long long>(lap % 100));
  return text;
}

}  // namespace

std::string lapTableCsv(const JournalRun& run) {
  std::string csv = kCsvHeader;
  csv += "\r\n";
  const standings::Classification classification = standings::classify(run.model);
  for (int car = 1; car <= run::kCars; ++car) {
    const run::Car& c = run.model.car(car);
    const std::string identifier = csvField(identifierText(run.model.setUp().identifier(car)));
    const std::vector<run::LapFlag> flags = run::lapFlags(c);
    const std::vector<run::Hundredths> laps = run::lapHundredths(c);
    const standings::CarResult* result = classification.result(car);
    const int counting = result != nullptr ? result->laps : 0;
    for (int lap = 1; lap <= c.lapCount(); ++lap) {
      const run::Lap& l = c.lap(lap);
      csv += std::to_string(car) + "," + identifier + "," + std::to_string(lap) + "," +
             lapTimeText(laps[static_cast<std::size_t>(lap - 1)]) + "," +
             run::hundredthsText(laps[static_cast<std::size_t>(lap - 1)]) + "," +
             timeOfDayText(l.endClock) + "," +
             std::string(run::lapFlagWord(flags[static_cast<std::size_t>(lap - 1)])) + "," +
             (lap <= counting ? "yes" : "no") + "\r\n";
    }
  }
  return csv;
}

}  // namespace korvelin::journal
