#include "figures/time_text.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "figures/number_text.hpp"

namespace korvelin::figures {
namespace {

// The whole minutes of a duration and the single-precision seconds after them. The floor
// division is done in double so that an input just below a whole minute cannot round its
// quotient up to that minute.
struct MinutesAndRest {
  int minutes;
  float remainder;
};

MinutesAndRest splitMinutes(float seconds) {
  const double minutes = std::clamp(std::floor(static_cast<double>(seconds) / 60.0),
                                    static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
  return {static_cast<int>(minutes),
          static_cast<float>(static_cast<double>(seconds) - 60.0 * minutes)};
}

// A whole number as every number the program shows: up to seven digits as they are, beyond
// that the exponent form of its seven significant digits ("1E+07").
std::string wholeText(int value) { return figures::wholeNumberText(static_cast<float>(value)); }

}  // namespace

std::string timeText(float seconds, int decimals) {
  // Only 0 to 6 decimals are ever asked for; anything else is taken as the nearest of them.
  const int places = std::clamp(decimals, 0, 6);
  const auto [minutes, remainder] = splitMinutes(seconds);

  // A single times a power of ten up to 10^6 is exact in double, so the cut below works on the
  // stored value itself: 5 stays 05.000, and 9.9499998 gives 09.949, never 09.950.
  const double power = std::pow(10.0, places);
  const double truncated = std::floor(static_cast<double>(remainder) * power) / power;
  const int wholeSeconds = static_cast<int>(std::floor(truncated));

  std::string text;
  if (minutes > 0 && minutes < 10) {
    text.push_back(' ');
    text += wholeText(minutes);
  } else if (minutes < 1) {
    text.append(" 0");
  } else {
    text = wholeText(minutes);
  }
  text += ':';
  if (truncated < 10) text += '0';
  text += std::to_string(wholeSeconds);
  text += '.';

  double scale = 1;
  for (int k = 1; k <= places; ++k) {
    const double scaled = static_cast<double>(remainder) * scale;
    const double digit = std::floor((scaled - std::floor(scaled)) * 10.0);
    text += digit < 1 ? '0' : static_cast<char>('0' + static_cast<int>(digit));
    scale *= 10;
  }
  return text;
}

ShownTime shownTime(float seconds) {
  // The same steps as timeText's: the remainder's thousandths are exact in double and cut off
  // by the floor.
  const auto [minutes, remainder] = splitMinutes(seconds);
  return {minutes, static_cast<int>(std::floor(static_cast<double>(remainder) * 1000.0))};
}

std::string lapLineText(int lapNumber, std::string_view lapText) {
  std::string number = wholeText(lapNumber);
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  // From lap 1000 on one blank gives way, so that the lap text stays at character 6.
  number.append(std::max<std::size_t>(1, 5 - std::min<std::size_t>(number.size(), 5)), ' ');
  return number + std::string(lapText) + " ";
}

std::string lapLine(const run::Car& car, int n) {
  if (n < 1 || n > car.lapCount()) return {};
  return lapLineText(n, timeText(car.lap(n).seconds, 3));
}

}  // namespace korvelin::figures
