// The text form of a number of seconds, and of a completed lap as the timing screen and the
// report show it.
#pragma once

#include <string>
#include <string_view>

#include "run/run.hpp"

namespace korvelin::figures {

/// Minutes, ":", two-digit seconds, "." and `decimals` (0 to 6) decimal digits, cut off and
/// never rounded; no hours field (an hour is "60:00."). Zero or negative minutes show as " 0".
std::string timeText(float seconds, int decimals);

/// A duration as timeText(seconds, 3) shows it: its whole minutes and the thousandths of a
/// second after them (0 to 59999), cut off.
struct ShownTime {
  int minutes = 0;
  int thousandths = 0;
};

/// The minutes and thousandths that timeText(seconds, 3) shows, worked out on the number.
ShownTime shownTime(float seconds);

/// The lap line of a completed lap: the lap number right-aligned in three characters, blanks
/// up to character 5, the lap text from character 6 (up to lap 9999) and one blank.
std::string lapLineText(int lapNumber, std::string_view lapText);

/// The lap line of the car's lap n, or the empty text for a lap it has not completed.
std::string lapLine(const run::Car& car, int n);

}  // namespace korvelin::figures
