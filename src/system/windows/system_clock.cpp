// The system clock of Windows: the local time of day, carried on by the performance counter,
// which no one sets.
#include <windows.h>

#include "system/clock.hpp"

namespace korvelin::system {

long long SystemClock::counterTicks() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

long long SystemClock::ticksPerSecond() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

long long SystemClock::systemDayTicks() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const long long milliseconds =
      ((now.wHour * 60LL + now.wMinute) * 60 + now.wSecond) * 1000 + now.wMilliseconds;
  return milliseconds / 1000 * ticksPerSecond() + milliseconds % 1000 * ticksPerSecond() / 1000;
}

}  // namespace korvelin::system
