// Test helpers: cars given identifiers and laps the way lap marking records them.
#pragma once

#include <string>
#include <string_view>

#include "timing/lap_timing.hpp"
#include "timing/time_text.hpp"
#include "timing/timing_state.hpp"

namespace korvelin::report::testing {

/// The lap line that lap marking stores for lap n of that many seconds.
inline std::string lapLineOf(int lap, float seconds) {
  return timing::lapLineText(static_cast<float>(lap), timing::timeText(seconds, 3));
}

/// Records one more completed lap of the car, growing its log past 200 laps as timing does.
inline void addLap(timing::CarTimer& car, float seconds) {
  car.lapCount += 1;
  const auto n = static_cast<std::size_t>(car.lapCount);
  if (car.lapLog.size() <= n) car.lapLog.resize(n + 1);
  car.lapLog[n] = lapLineOf(static_cast<int>(n), seconds);
}

/// The identifier as the identifier screen stores it: left-aligned in 12 characters.
inline void setName(timing::CarTimer& car, std::string_view name) {
  car.carName = std::string(name);
  car.carName.resize(12, ' ');
}

/// The largest lap count of the eight cars, as the finish key takes it.
inline void finishRun(timing::TimingState& state) {
  state.maxLapCount = 0;
  for (int car = 1; car <= timing::kCars; ++car) {
    if (state.car(car).lapCount > state.maxLapCount) state.maxLapCount = state.car(car).lapCount;
  }
}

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
