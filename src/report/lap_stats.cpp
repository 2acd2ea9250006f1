#include <charconv>
#include <cmath>
#include <string>

#include "report/report.hpp"

namespace korvelin::report {
namespace {

// A decimal number at the start of text: blanks in front are skipped, reading ends at the
// first character that cannot continue the number, and a text without digits reads as 0.
float readNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  std::string number;
  if (text[i] == '-' || text[i] == '+') {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true) number += text[i];
  if (i < text.size() && text[i] == '.') {
    number += '.';
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true) {
      number += text[i];
    }
  }
  if (!digits) return 0;
  // An exponent counts only when digits follow its letter and sign ("1E+07" from the time
  // text of ten million minutes).
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exponent += text[j++];
    const std::size_t firstDigit = j;
    for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) exponent += text[j];
    if (j > firstDigit) number += exponent;
  }
  float value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    value = number.find("e-") != std::string::npos ? 0.0f : HUGE_VALF;
    if (number[0] == '-') value = -value;
  }
  return value;
}

}  // namespace

int lapRowCount(float maxLapCount) {
  if (!(maxLapCount > 0)) return 0;
  if (maxLapCount >= 1e9f) return 1'000'000'000;
  return static_cast<int>(std::nearbyint(maxLapCount));
}

float lapSecondsFromText(std::string_view line) {
  // The minutes are the digits in front of the lap's colon. On the usual lap line they are
  // its characters 6 and 7, but a lap of 100 minutes or more widens the minutes field and a
  // lap number of four digits moves the time text right, so the colon is what finds them.
  std::string_view minutesText;
  if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    const std::size_t blank = line.rfind(' ', colon);
    const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    minutesText = line.substr(start, colon - start);
  } else if (line.size() > 5) {
    minutesText = line.substr(5, 2);
  }
  const std::string_view secondsText = line.size() > 7 ? line.substr(line.size() - 7) : line;
  const float minutes = readNumber(minutesText);
  const float seconds = readNumber(secondsText);
  // One expression, carried out in double and rounded once.
  return static_cast<float>(static_cast<double>(minutes) * 60.0 + static_cast<double>(seconds));
}

LapStats lapStats(const timing::CarTimer& car, float maxLapCount, float trackLength) {
  LapStats stats;
  const int laps = lapRowCount(maxLapCount);
  for (int lap = 1; lap <= laps; ++lap) {
    const float n = static_cast<float>(lap);
    const float v = lapSecondsFromText(car.lapLine(lap));
    if (v <= 0) break;
    if (n == 1) {
      stats.hasLaps = true;
      stats.totalSeconds = v;
      stats.averageSeconds = v;
      stats.fastestSeconds = v;
      stats.slowestSeconds = v;
      stats.lapsCounted = 1;
    } else {
      stats.totalSeconds = stats.totalSeconds + v;
      stats.averageSeconds = stats.totalSeconds / n;
      stats.lapsCounted = stats.lapsCounted + 1;
      if (v < stats.fastestSeconds) stats.fastestSeconds = v;
      if (v > stats.slowestSeconds) stats.slowestSeconds = v;
    }
  }
  if (stats.hasLaps) {
    // trackLength / seconds * 3600 in double, rounded once when stored.
    auto speed = [trackLength](float seconds) {
      return static_cast<float>(static_cast<double>(trackLength) / seconds * 3600.0);
    };
    stats.fastestSpeed = speed(stats.fastestSeconds);
    stats.slowestSpeed = speed(stats.slowestSeconds);
    stats.averageSpeed = speed(stats.averageSeconds);
  }
  return stats;
}

}  // namespace korvelin::report
