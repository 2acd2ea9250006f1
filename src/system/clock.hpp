// The time of day, the one time base of the program, and the machine's own clock. This header
// is the same on every platform; each platform's folder (posix/ on Unix) implements the
// system clock.
#pragma once

namespace korvelin::system {

/// The time of day, the one time base of the program.
class Clock {
 public:
  virtual ~Clock() = default;

  /// Seconds since midnight as a single-precision number; returns to 0 at midnight.
  virtual float clockSeconds() = 0;
};

/// The clock value of a time of day: ((h * 60 + m) * 60 + s) * 100 + hundredths, divided by 100
/// in extended precision and rounded once to single precision.
float clockValue(int hours, int minutes, int seconds, int hundredths);

/// The local time of day from the system clock, in hundredths of a second.
class SystemClock : public Clock {
 public:
  float clockSeconds() override;
};

}  // namespace korvelin::system
