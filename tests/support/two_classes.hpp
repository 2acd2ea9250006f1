// A run with two classes on track for the tests of the views: a five-minute race of five cars,
// "Pro" (cars 1, 3, 5) and "Am & Co" (cars 2 and 4), five laps each of 60, 61, 62, 63 and 64 s,
// so that the flag falls for car 1 at 5:00 and the cars cross the line in car order; the run
// ended by F10 at 5:30.
#pragma once

#include <array>
#include <string>

#include "run/run.hpp"

namespace korvelin::testing {

/// The clock value of the two-class run's F9.
inline constexpr float kTwoClassesStart = 36000;

/// The two-class run; without classes, the same run with no entries at all.
inline run::RunModel twoClassesRun(bool classes = true) {
  run::RunModel model;
  if (classes) {
    std::array<run::Entry, run::kCars> entries{};
    const char* classOf[] = {"Pro", "Am & Co", "Pro", "Am & Co", "Pro"};
    for (std::size_t i = 0; i < 5; ++i) {
      entries[i].team = "Team " + std::to_string(i + 1);
      entries[i].carClass = classOf[i];
      entries[i].drivers = {"Driver " + std::to_string(i + 1)};
    }
    model.chooseEvent("Two classes", entries, {});
  }
  model.chooseSession({run::SessionKind::kTimedRace, 300, 0});
  for (int car = 1; car <= 5; ++car) model.changeIdentifier(car, "Kart " + std::to_string(car));
  model.start(kTwoClassesStart);
  for (int car = 1; car <= 5; ++car) model.press(car, kTwoClassesStart + 0.5f);
  for (int lap = 1; lap <= 5; ++lap) {
    for (int car = 1; car <= 5; ++car) {
      model.press(car, kTwoClassesStart + static_cast<float>((59 + car) * lap));
    }
  }
  model.finish(kTwoClassesStart + 330);
  return model;
}

}  // namespace korvelin::testing
