// Comparing two runs of the run model car by car, for the tests that play the same presses two
// ways (with and without a withdrawal, live and from a journal).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "run/run.hpp"

namespace korvelin::expected {

/// Expects the two cars to hold the same presses, the same laps to the bit, the same pit
/// marks and the same running lap.
inline void expectSameCar(const run::Car& got, const run::Car& want, const std::string& what) {
  ASSERT_EQ(got.presses().size(), want.presses().size()) << what;
  for (std::size_t i = 0; i < got.presses().size(); ++i) {
    EXPECT_EQ(got.presses()[i].clock, want.presses()[i].clock) << what << " press " << i;
    EXPECT_EQ(got.presses()[i].completedLap, want.presses()[i].completedLap) << what << " " << i;
    EXPECT_EQ(got.presses()[i].pitMarks, want.presses()[i].pitMarks) << what << " press " << i;
  }
  EXPECT_EQ(got.pitMarks(), want.pitMarks()) << what;
  ASSERT_EQ(got.lapCount(), want.lapCount()) << what;
  for (int n = 1; n <= got.lapCount(); ++n) {
    EXPECT_EQ(got.lap(n).seconds, want.lap(n).seconds) << what << " lap " << n;
    EXPECT_EQ(got.lap(n).endClock, want.lap(n).endClock) << what << " lap " << n;
  }
  EXPECT_EQ(got.runningLapStart(), want.runningLapStart()) << what;
}

/// Expects every car of the two runs to be the same.
inline void expectSameCars(const run::RunModel& got, const run::RunModel& want) {
  for (int car = 1; car <= run::kCars; ++car) {
    expectSameCar(got.car(car), want.car(car), "car " + std::to_string(car));
  }
}

}  // namespace korvelin::expected
