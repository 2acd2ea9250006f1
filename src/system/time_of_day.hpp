// The day of the clock that the program times with (Clock::clockSeconds), which starts again
// at 0 at midnight.
#pragma once

namespace korvelin::system {

/// Seconds in a day: what the clock falls back by at midnight.
inline constexpr int kSecondsPerDay = 86400;

}  // namespace korvelin::system
