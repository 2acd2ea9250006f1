// The system clock of Unix: the local time of day from CLOCK_REALTIME, carried on by
// CLOCK_BOOTTIME, which no one sets and which goes on counting while the machine sleeps.
#include <ctime>

#include "system/clock.hpp"

namespace korvelin::system {

long long SystemClock::counterTicks() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long long SystemClock::ticksPerSecond() { return 1'000'000'000; }

long long SystemClock::systemDayTicks() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // A leap second (tm_sec 60) counts as the last second of its minute.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  return ((local.tm_hour * 60LL + local.tm_min) * 60 + seconds) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace korvelin::system
