// The rules of the report's texts written out a second time, for tests that check the
// program's report against an expectation of their own: the time text, the lap line, a lap
// line read back into seconds and the speed field.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::expected {

/// Minutes, colon, two-digit seconds, point, three decimals cut off, never rounded.
inline std::string expectedTimeText(float seconds) {
  const double value = seconds;  // exact
  const double minutes = std::floor(value / 60.0);
  const double remainder = value - 60.0 * minutes;  // exact: a single's own bits
  // A single has 24 bits, so remainder * 1000 is exact in double and floor cuts exactly.
  const auto thousandths = static_cast<long long>(std::floor(remainder * 1000.0));
  std::string text;
  if (minutes < 1) {
    text = " 0";
  } else if (minutes < 10) {
    text = " " + std::to_string(static_cast<long long>(minutes));
  } else {
    text = std::to_string(static_cast<long long>(minutes));
  }
  const long long whole = thousandths / 1000;
  const long long fraction = thousandths % 1000;
  text += ':';
  text += static_cast<char>('0' + whole / 10);
  text += static_cast<char>('0' + whole % 10);
  text += '.';
  text += static_cast<char>('0' + fraction / 100);
  text += static_cast<char>('0' + fraction / 10 % 10);
  text += static_cast<char>('0' + fraction % 10);
  return text;
}

/// Lap number right-aligned in three characters and two blanks; a four-digit lap number keeps
/// one blank, so the time text stays at characters 6 to 14 and the line at 15 characters.
inline std::string expectedLapLine(int lap, float seconds) {
  std::string number = std::to_string(lap);
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  number += number.size() == 3 ? "  " : " ";
  return number + expectedTimeText(seconds) + " ";
}

/// The lap read back from its line: minutes from characters 6 and 7, seconds from the last 7.
inline float lapSecondsOfLine(const std::string& line) {
  if (line.empty()) return 0;
  const float minutes = std::strtof(line.substr(5, 2).c_str(), nullptr);
  const float seconds = std::strtof(line.substr(line.size() - 7).c_str(), nullptr);
  return static_cast<float>(static_cast<double>(minutes) * 60.0 + static_cast<double>(seconds));
}

/// Decimal digits rounded half up to their first keep digits; a carry adds a digit in front.
inline std::string roundedDigits(const std::string& digits, std::size_t keep) {
  std::string kept = digits.substr(0, keep);
  if (keep < digits.size() && digits[keep] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(0, "1");
    } else {
      ++kept[i - 1];
    }
  }
  return kept;
}

/// A speed in the "###.###" field. The value is taken as the program writes every number, to
/// seven significant digits (half up on the eighth); that is rounded half away from zero at the
/// third decimal, and an integer part that needs more than three places widens the field.
inline std::string expectedSpeedField(float speed) {
  char exact[96];
  std::snprintf(exact, sizeof exact, "%.40f",
                std::fabs(static_cast<double>(speed)));  // every digit
  const std::string text = exact;
  const std::size_t point = text.find('.');
  std::string digits = text.substr(0, point) + text.substr(point + 1);
  std::size_t integerDigits = point;
  const std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos) {
    std::string seven = roundedDigits(digits, first + 7);
    if (seven.size() > first + 7) ++integerDigits;  // the carry made the number one digit longer
    seven.resize(digits.size() + 1, '0');
    digits = roundedDigits(seven, integerDigits + 3);
    if (digits.size() > integerDigits + 3) ++integerDigits;
  } else {
    digits.resize(integerDigits + 3, '0');
  }
  digits.resize(integerDigits + 3, '0');
  std::string integer = digits.substr(0, integerDigits);
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  std::string field = integer + "." + digits.substr(integerDigits, 3);
  if (speed < 0 && field.find_first_not_of("0.") != std::string::npos) field.insert(0, "-");
  if (field.size() > 7) return "%" + field;
  return std::string(7 - field.size(), ' ') + field;
}

/// The six lines of a car's block in the report (none for a car whose first lap reads as 0),
/// from its lap lines read back: counting stops at the first lap of 0 seconds or at rows.
inline std::vector<std::string> carBlock(const std::string& name,
                                         const std::vector<std::string>& lapLines, std::size_t rows,
                                         float trackLength, std::string_view unit) {
  float total = 0, fastest = 0, slowest = 0, average = 0, counted = 0;
  for (std::size_t lap = 0; lap < rows; ++lap) {
    const float v = lap < lapLines.size() ? lapSecondsOfLine(lapLines[lap]) : 0.0f;
    if (v <= 0) break;
    if (lap == 0) {
      total = average = fastest = slowest = v;
      counted = 1;
    } else {
      total = total + v;
      average = total / static_cast<float>(lap + 1);
      counted = counted + 1;
      // Ties keep the earlier lap; only the value shows, so min and max do.
      fastest = std::min(fastest, v);
      slowest = std::max(slowest, v);
    }
  }
  if (counted == 0) return {};
  auto speed = [trackLength](float seconds) {
    return static_cast<float>(static_cast<double>(trackLength) / seconds * 3600.0);
  };
  const std::string units(unit);
  return {"",
          std::string(26, ' ') + "Driver = " + name,
          "  Total track time = " + expectedTimeText(total) +
              "       Completed laps =  " + std::to_string(static_cast<long long>(counted)) + " ",
          "      Fast laptime = " + expectedTimeText(fastest) +
              "     Fast lap speed = " + expectedSpeedField(speed(fastest)) + " " + units,
          "      Slow laptime = " + expectedTimeText(slowest) +
              "     Slow lap speed = " + expectedSpeedField(speed(slowest)) + " " + units,
          "   Average laptime = " + expectedTimeText(average) +
              "  Average lap speed = " + expectedSpeedField(speed(average)) + " " + units};
}

}  // namespace korvelin::expected
