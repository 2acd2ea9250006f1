// The system clock of Unix: the local time of day from CLOCK_REALTIME.
#include <ctime>

#include "system/clock.hpp"

namespace korvelin::system {

float SystemClock::clockSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // A leap second (tm_sec 60) counts as the last second of its minute.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  return clockValue(local.tm_hour, local.tm_min, seconds,
                    static_cast<int>(now.tv_nsec / 10'000'000));
}

}  // namespace korvelin::system
