#include "journal/lap_table_csv.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "console/input/cp437.hpp"
#include "journal/journal_format.hpp"

namespace korvelin::journal {
namespace {

// The identifier as the screen shows it, in UTF-8, without the blanks and NULs that pad it.
std::string identifierText(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  std::string text;
  for (const char ch : name)
    console::appendUtf8(text, console::cp437ToUnicode(static_cast<std::uint8_t>(ch)));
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

// The lap's time text from its lap line, characters 6 to 14, without the blank in front.
std::string lapTimeText(const std::string& lapLine) {
  std::string text = lapLine.size() > 6 ? lapLine.substr(5, lapLine.size() - 6) : std::string();
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The time text "M:SS.ddd" as seconds with its three decimals, worked out on the digits so
// that it says exactly what the text says.
std::string secondsText(const std::string& timeText) {
  const std::size_t colon = timeText.find(':');
  if (colon == std::string::npos || colon + 3 > timeText.size()) return timeText;
  long minutes = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    if (timeText[i] < '0' || timeText[i] > '9') return timeText;
    minutes = minutes * 10 + (timeText[i] - '0');
  }
  const long seconds = minutes * 60 + std::stol(timeText.substr(colon + 1, 2));
  return std::to_string(seconds) + timeText.substr(colon + 3);
}

}  // namespace

std::string lapTableCsv(const JournalRun& run) {
  std::string csv = kCsvHeader;
  csv += "\r\n";
  for (int car = 1; car <= timing::kCars; ++car) {
    const timing::CarTimer& c = run.state.car(car);
    const std::string identifier = csvField(identifierText(c.carName));
    const int laps = static_cast<int>(std::lrint(c.lapCount));
    for (int lap = 1; lap <= laps; ++lap) {
      const std::string lapTime = lapTimeText(c.lapLine(lap));
      const auto& ends = run.lapEnds[car];
      const std::string timeOfDay =
          lap <= static_cast<int>(ends.size()) ? timeOfDayText(ends[lap - 1]) : std::string();
      csv += std::to_string(car) + "," + identifier + "," + std::to_string(lap) + "," +
             csvField(lapTime) + "," + csvField(secondsText(lapTime)) + "," + timeOfDay + "\r\n";
    }
  }
  return csv;
}

}  // namespace korvelin::journal
