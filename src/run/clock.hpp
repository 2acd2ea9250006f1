// The rule by which a run reads the clock of the time of day, which starts again at 0 at
// midnight.
#pragma once

namespace korvelin::run {

/// Seconds in a day: what the clock falls back by at midnight.
inline constexpr float kSecondsPerDay = 86400;

/// The seconds from the clock value earlier to the clock value later, in single precision.
/// A difference that comes out negative spans midnight and gets a day added, so it is the
/// true duration.
float clockDifference(float later, float earlier);

}  // namespace korvelin::run
