// The system clock of Windows: the local time of day.
#include <windows.h>

#include "system/clock.hpp"

namespace korvelin::system {

float SystemClock::clockSeconds() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return clockValue(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10);
}

}  // namespace korvelin::system
