#include "run/hundredths.hpp"

#include <charconv>
#include <cmath>

namespace korvelin::run {

Hundredths clockHundredths(float clock) {
  return static_cast<Hundredths>(std::llround(static_cast<double>(clock) * 100.0));
}

Hundredths hundredthsBetween(float later, float earlier) {
  Hundredths difference = clockHundredths(later) - clockHundredths(earlier);
  if (difference < 0) difference += kHundredthsPerDay;
  return difference;
}

Hundredths sinceStartNear(float clock, float startClock, Hundredths near) {
  const Hundredths withinDay = hundredthsBetween(clock, startClock);
  const Hundredths offset = near - withinDay + kHundredthsPerDay / 2;
  // Floor division: no days added below F9's own.
  const Hundredths days = offset <= 0 ? 0 : offset / kHundredthsPerDay;
  return withinDay + days * kHundredthsPerDay;
}

std::vector<Hundredths> lapHundredths(const Car& car) {
  std::vector<Hundredths> laps;
  laps.reserve(car.laps().size());
  const std::vector<Press>& presses = car.presses();
  // A press that completed a lap ended the lap the press before it started.
  for (std::size_t i = 1; i < presses.size(); ++i) {
    if (presses[i].completedLap)
      laps.push_back(hundredthsBetween(presses[i].clock, presses[i - 1].clock));
  }
  return laps;
}

std::string hundredthsText(Hundredths hundredths) {
  const bool negative = hundredths < 0;
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(hundredths)
                                                : static_cast<unsigned long long>(hundredths);
  // Written by hand rather than by snprintf: the standings write one for every lap of every
  // car at each press, 17,000 at hour 24 of eight cars.
  char text[32];
  char* end = text;
  if (negative) *end++ = '-';
  end = std::to_chars(end, text + sizeof text - 3, magnitude / 100).ptr;
  const auto cents = static_cast<char>(magnitude % 100);
  *end++ = '.';
  *end++ = static_cast<char>('0' + cents / 10);
  *end++ = static_cast<char>('0' + cents % 10);
  return std::string(text, end);
}

}  // namespace korvelin::run
