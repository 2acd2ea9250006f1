// The once-a-second rule by which the timing screen shows what runs, and the clock rule of
// the run model that it reads durations with.
#pragma once

#include "run/clock.hpp"

namespace korvelin::timing {

using run::clockDifference;
using run::kSecondsPerDay;

/// Whether an item shown once a second and last shown at clock value last is due when the
/// clock reads now: now is past the whole second after last, or last lies ahead of now
/// because the clock has passed midnight since.
bool isDue(float last, float now);

}  // namespace korvelin::timing
