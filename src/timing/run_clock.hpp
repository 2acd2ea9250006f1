// The two rules by which the timing reads the clock of the time of day, which starts again at
// 0 at midnight.
#pragma once

namespace korvelin::timing {

/// Seconds in a day: what the clock falls back by at midnight.
inline constexpr float kSecondsPerDay = 86400;

/// The seconds from the clock value earlier to the clock value later. A difference that
/// comes out negative spans midnight and gets a day added, so it is the true duration.
float clockDifference(float later, float earlier);

/// Whether an item shown once a second and last shown at clock value last is due when the
/// clock reads now: now is past the whole second after last, or last lies ahead of now
/// because the clock has passed midnight since.
bool isDue(float last, float now);

}  // namespace korvelin::timing
