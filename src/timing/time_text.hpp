// The text form of a number of seconds.
#pragma once

#include <string>

namespace korvelin::timing {

/// Minutes, ":", two-digit seconds, "." and `decimals` (0 to 6) decimal digits, cut off and
/// never rounded; no hours field (an hour is "60:00."). Zero or negative minutes show as " 0".
std::string timeText(float seconds, float decimals);

}  // namespace korvelin::timing
