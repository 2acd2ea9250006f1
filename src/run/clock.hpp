// The rule by which a run reads the clock of the time of day, which starts again at 0 at
// midnight.
#pragma once

#include "system/time_of_day.hpp"

namespace korvelin::run {

using system::kSecondsPerDay;

/// The seconds from the clock value earlier to the clock value later, in single precision.
/// A difference that comes out negative spans midnight and gets a day added, so it is the
/// true duration.
float clockDifference(float later, float earlier);

}  // namespace korvelin::run
