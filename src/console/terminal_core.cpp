/*
 * Checks the screen size, counts down waits and hooks std::terminate. A wait loop asks nextBlock
 * how long to block, tells ranOut of a block that hit its timeout, and stops when nextBlock
 * returns nothing. The hook keeps its terminal and the handler it replaced in two globals.
 */
#include "console/terminal_core.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

#include "console/system_terminal.hpp"

namespace korvelin::console {
namespace {

SystemTerminal* gRegistered = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;

void restoreThenTerminate() {
  if (gRegistered != nullptr) gRegistered->restore();
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  // Reached when no handler was saved or the saved one returned; a terminate handler must not
  // return.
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

WaitDeadline::WaitDeadline(double timeoutSeconds, double now)
    : left_(timeoutSeconds < 0 ? std::numeric_limits<double>::infinity() : timeoutSeconds),
      last_(now) {}

double WaitDeadline::left(double now) {
  // A clock that stepped back counts nothing.
  if (now > last_) left_ -= now - last_;
  // Stays at the highest value seen, so after a step back time counts again only once the clock
  // passes it.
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

// The terminal is not owned and must outlive its registration. Register one at a time: a second
// call would save restoreThenTerminate as its own previous handler.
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
