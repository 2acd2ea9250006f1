#include "console/terminal_core.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

#include "console/system_terminal.hpp"
#include "console/time_of_day.hpp"

namespace korvelin::console {
namespace {

SystemTerminal* gRegistered = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;

void restoreThenTerminate() {
  if (gRegistered != nullptr) gRegistered->restore();
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

}  // namespace

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool tooSmallForScreen(int columns, int rows) {
  return columns < SystemTerminal::kNeededColumns || rows < SystemTerminal::kNeededRows;
}

std::string sizeNotice(std::string_view place, int columns, int rows) {
  std::string notice = "KORVELIN needs ";
  notice += place;
  notice += " of " + std::to_string(SystemTerminal::kNeededColumns) + "x" +
            std::to_string(SystemTerminal::kNeededRows) + " (columns x rows); this one is " +
            std::to_string(columns) + "x" + std::to_string(rows) + ".";
  return notice;
}

float carriedClockValue(long long dayTicks, long long elapsedTicks, long long ticksPerSecond) {
  const long long day = static_cast<long long>(kSecondsPerDay) * ticksPerSecond;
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
  const long long hundredths = std::llround(static_cast<double>(notBefore) * 100.0);
  const long long floor =
      hundredths / 100 * ticksPerSecond + hundredths % 100 * ticksPerSecond / 100;
  const long long behind = ((floor - systemDayTicks) % day + day) % day;
  return behind > 0 && behind < day / 2 ? floor : systemDayTicks;
}

WaitDeadline::WaitDeadline(double timeoutSeconds, double now)
    : left_(timeoutSeconds < 0 ? std::numeric_limits<double>::infinity() : timeoutSeconds),
      last_(now) {}

double WaitDeadline::left(double now) {
  // A clock that stepped back counts nothing.
  if (now > last_) left_ -= now - last_;
  last_ = std::max(last_, now);
  return left_;
}

void WaitDeadline::ranOut(double blockSeconds, double begun, double now) {
  // What the clock counted of the block is already off (or will be, at the next look).
  const double counted = std::clamp(now - begun, 0.0, blockSeconds);
  left_ -= blockSeconds - counted;
}

std::optional<double> WaitDeadline::nextBlock(double now) {
  const double wait = left(now);
  if (wait > 0) return wait;
  if (lastLook_) return std::nullopt;
  lastLook_ = true;
  return 0.0;
}

void restoreAtTerminate(SystemTerminal& terminal) {
  gRegistered = &terminal;
  gPreviousTerminate = std::set_terminate(restoreThenTerminate);
}

void forgetAtTerminate(SystemTerminal& terminal) {
  if (gRegistered != &terminal) return;
  gRegistered = nullptr;
  std::set_terminate(gPreviousTerminate);
}

SystemTerminal* terminalToRestore() { return gRegistered; }

}  // namespace korvelin::console
