// The clock's own grain: every clock value is a time of day in whole hundredths of a second,
// which a single holds to within a few thousandths. The standings, the page, the feed and the
// CSV work with these whole numbers, so that a lap is the exact difference of its two
// readings and equal laps are equal; the report and the timing screen keep their own
// single-precision arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/clock.hpp"
#include "run/run.hpp"

namespace korvelin::run {

/// A time of day or a duration in whole hundredths of a second.
using Hundredths = std::int64_t;

/// Hundredths in a day.
inline constexpr Hundredths kHundredthsPerDay = static_cast<Hundredths>(kSecondsPerDay) * 100;

/// The reading a clock value was made from: the nearest whole hundredth. Any value below a
/// day gives back the hundredth it was rounded from, since a single is nearer to it than half
/// a hundredth.
Hundredths clockHundredths(float clock);

/// The hundredths from the reading earlier to the reading later, a day added to a difference
/// that comes out negative (a span across midnight).
Hundredths hundredthsBetween(float later, float earlier);

/// Hundredths from F9, at startClock, to a reading at clock, the days counted on: its
/// hundredths since F9 within a day (hundredthsBetween) plus the whole days that put it
/// nearest near, never before F9. Halfway between two days it takes the later.
Hundredths sinceStartNear(float clock, float startClock, Hundredths near);

/// Each of car's completed laps, lap 1 first, as the exact difference of the readings of the
/// press that started it and the press that ended it. A split lap's halves are the two
/// differences around the press put in at its midpoint, to its hundredth: they add up to the
/// lap exactly and differ by at most a hundredth.
std::vector<Hundredths> lapHundredths(const Car& car);

/// A whole number of hundredths as seconds with two decimals: "72.34", "-0.05", "0.00".
std::string hundredthsText(Hundredths hundredths);

}  // namespace korvelin::run
