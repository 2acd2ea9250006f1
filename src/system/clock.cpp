/*
 * Converts tick counts to single-precision seconds since midnight. SystemClock keeps one pair
 * taken together, the time of day and a counter reading, and each later reading adds the counter's
 * advance to it in integers, so only clockValue rounds to float.
 */
#include "system/clock.hpp"

#include <cmath>

#include "system/time_of_day.hpp"

namespace korvelin::system {

float clockValue(int hours, int minutes, int seconds, int hundredths) {
  const long double total = ((hours * 60.0L + minutes) * 60.0L + seconds) * 100.0L + hundredths;
  return static_cast<float>(total / 100.0L);
}

float carriedClockValue(long long dayTicks, long long elapsedTicks, long long ticksPerSecond) {
  const long long day = static_cast<long long>(kSecondsPerDay) * ticksPerSecond;
  // The remainder wraps at midnight: 86399.99 s plus 0.02 s leaves 0.01 s.
  const long long ticks = (dayTicks + elapsedTicks) % day;
  // Ticks to whole hundredths without an overflow: seconds first, then the rest.
  const long long hundredths =
      ticks / ticksPerSecond * 100 + ticks % ticksPerSecond * 100 / ticksPerSecond;
  const int seconds = static_cast<int>(hundredths / 100);
  return clockValue(seconds / 3600, seconds / 60 % 60, seconds % 60,
                    static_cast<int>(hundredths % 100));
}

long long timeOfDayNotBefore(long long systemDayTicks, float notBefore, long long ticksPerSecond) {
  if (notBefore < 0) return systemDayTicks;
  const long long day = static_cast<long long>(kSecondsPerDay) * ticksPerSecond;
  // Singles just below 86400 are 1/128 s apart, so the nearest hundredth is the one meant, where
  // truncation could give the one below.
  const long long hundredths = std::llround(static_cast<double>(notBefore) * 100.0);
  const long long floor =
      hundredths / 100 * ticksPerSecond + hundredths % 100 * ticksPerSecond / 100;
  // The second remainder lifts a negative difference: for 20 s against a system time of 86390 s,
  // -86370 becomes 30 s behind, so the clock starts at 20 s.
  const long long behind = ((floor - systemDayTicks) % day + day) % day;
  return behind > 0 && behind < day / 2 ? floor : systemDayTicks;
}

// The platform gives the three readings (posix/ and windows/ system_clock.cpp); the carrying
// is the same everywhere.
SystemClock::SystemClock() { takeTimeOfDay(); }

float SystemClock::clockSeconds() {
  return carriedClockValue(dayTicks_, counterTicks() - counterTicks_, ticksPerSecond());
}

void SystemClock::takeTimeOfDay(float notBefore) {
  counterTicks_ = counterTicks();
  dayTicks_ = timeOfDayNotBefore(systemDayTicks(), notBefore, ticksPerSecond());
}

}  // namespace korvelin::system
