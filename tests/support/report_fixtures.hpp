// Test helpers: runs built through the run model's operations, as lap timing builds them.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "figures/time_text.hpp"
#include "run/clock.hpp"
#include "run/run.hpp"

namespace korvelin::report::testing {

/// The lap line that lap marking shows for lap n of that many seconds.
inline std::string lapLineOf(int lap, float seconds) {
  return figures::lapLineText(lap, figures::timeText(seconds, 3));
}

/// A run made by the model's own operations: the set-up, a start, and for each car the
/// presses whose clock values make exactly the laps asked for. The presses of a car start at
/// clock 1, where a single's steps are fine enough for laps given to a few binary places;
/// a lap the clock cannot make exactly throws, which fails the test that asks for it.
class RunBuilder {
 public:
  static constexpr float kStartClock = 0.5f;

  explicit RunBuilder(run::Units units = run::Units::kEnglish, float trackLength = 0.75f) {
    run_.chooseUnits(units);
    run_.changeTrackLength(trackLength);
  }

  /// Car's identifier as the identifier screen stores it.
  RunBuilder& name(int car, std::string_view identifier) {
    run_.changeIdentifier(car, identifier);
    return *this;
  }
  /// Every car's identifier typed as nothing: twelve blanks.
  RunBuilder& blankNames() {
    for (int car = 1; car <= run::kCars; ++car) run_.changeIdentifier(car, "");
    return *this;
  }

  /// Car completes laps of these seconds, after any it completed before.
  RunBuilder& laps(int car, const std::vector<float>& seconds) {
    if (!run_.timing()) run_.start(kStartClock);
    if (run_.car(car).presses().empty()) press(car, 1.0f);
    for (float lap : seconds) {
      float clock = run_.car(car).runningLapStart() + lap;
      if (clock >= run::kSecondsPerDay) clock -= run::kSecondsPerDay;
      press(car, clock);
      const run::Car& c = run_.car(car);
      if (c.lap(c.lapCount()).seconds != lap) {
        throw std::logic_error("car " + std::to_string(car) + " lap " +
                               std::to_string(c.lapCount()) + " cannot be made exactly");
      }
    }
    return *this;
  }
  RunBuilder& laps(int car, std::initializer_list<float> seconds) {
    return laps(car, std::vector<float>(seconds));
  }

  /// The run as it stands, started when no lap was asked for.
  const run::RunModel& running() {
    if (!run_.started()) run_.start(kStartClock);
    return run_;
  }
  /// The run after the finish key.
  const run::RunModel& finished() {
    running();
    run_.finish(run_.startClock() + 1);
    return run_;
  }

 private:
  void press(int car, float clock) {
    if (!run_.press(car, clock)) throw std::logic_error("the run takes no press");
  }

  run::RunModel run_;
};

/// The lines joined, each ending in CR LF.
inline std::string crlfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace korvelin::report::testing
