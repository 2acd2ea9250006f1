// The terminal and the clock of the machine the program runs on. This header is the same on
// every platform; each platform's folder (posix/ on Unix) implements it, and the build picks
// the implementation by the library it links.
#pragma once

#include <memory>

#include "console/screen.hpp"
#include "console/terminal.hpp"

namespace korvelin::console {

/// The terminal the program was started in, taken over for the life of the object.
class SystemTerminal : public Terminal {
 public:
  /// The size the program's screen needs.
  static constexpr int kNeededColumns = Screen::kColumns;
  static constexpr int kNeededRows = Screen::kRows;

  /// Gives the terminal back as it was found (mode, cursor, colours, normal screen); safe to
  /// call twice.
  virtual void restore() = 0;

  /// The exit status for a stop from outside, as the platform reports such an end (on Unix
  /// 128 + the signal); meaningful once stopRequested() is true.
  virtual int stopExitStatus() const = 0;
};

/// True when standard input and output are both a terminal the program can take over.
bool standardStreamsAreTerminal();

/// Takes over the terminal on standard input and output; throws std::runtime_error when it
/// cannot (an unknown terminal type).
std::unique_ptr<SystemTerminal> openSystemTerminal();

/// The local time of day in hundredths of a second: the system's time of day when it was
/// last taken (made, F9, a resume), carried on by the system's clock that is never set
/// (CLOCK_BOOTTIME, which also counts a suspend; the performance counter on Windows).
class SystemClock : public Clock {
 public:
  SystemClock();
  float clockSeconds() override;
  void takeTimeOfDay(float notBefore = -1) override;

 private:
  // The counter of the clock that is never set, in its ticks; the ticks in a second; the
  // system's local time of day in those ticks since midnight.
  static long long counterTicks();
  static long long ticksPerSecond();
  static long long systemDayTicks();

  long long dayTicks_ = 0;      // the time of day taken, in ticks since midnight
  long long counterTicks_ = 0;  // the counter when it was taken
};

}  // namespace korvelin::console
