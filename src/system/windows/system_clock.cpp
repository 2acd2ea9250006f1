// The system clock of Windows: the local time of day.
#include <windows.h>

#include "console/system_terminal.hpp"

namespace korvelin::console {

float SystemClock::clockSeconds() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return clockValue(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10);
}

}  // namespace korvelin::console
