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

  /// Takes the time of day afresh from the system, as a run starts (F9) or goes on after a
  /// restart; notBefore (when >= 0) is the run's latest clock value, and a time of day that
  /// lies less than half a day behind it counts as a system clock set back since, so the clock
  /// goes on from notBefore instead. Between two such moments the clock counts on by a clock
  /// that is never set, so no step of the system's time of day reaches a lap. A clock that
  /// is its own time of day (a script) does nothing.
  virtual void takeTimeOfDay(float notBefore = -1) { (void)notBefore; }
};

/// The clock value of a time of day: ((h * 60 + m) * 60 + s) * 100 + hundredths, divided by 100
/// in extended precision and rounded once to single precision.
float clockValue(int hours, int minutes, int seconds, int hundredths);

/// The clock value that a clock reads elapsedTicks after it was set to dayTicks since
/// midnight, both in ticks of ticksPerSecond: whole hundredths, counted on past midnight into
/// the next day.
float carriedClockValue(long long dayTicks, long long elapsedTicks, long long ticksPerSecond);

/// The time of day, in ticks since midnight, that a clock taken at systemDayTicks goes on
/// from: that one, or the start of notBefore's hundredth (a clock value; below 0: none) when
/// the system's lies behind it by less than half a day.
long long timeOfDayNotBefore(long long systemDayTicks, float notBefore, long long ticksPerSecond);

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

}  // namespace korvelin::system
