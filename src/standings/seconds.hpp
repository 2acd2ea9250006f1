// A duration as every view of ours shows it: the clock's whole hundredths, and the seconds
// with their two decimals.
#pragma once

#include <string>

#include "run/hundredths.hpp"

namespace korvelin::standings {

/// A duration in whole hundredths and the text it is written with, so that every view shows
/// the same digits.
struct Seconds {
  run::Hundredths hundredths = 0;
  std::string text;  ///< "72.34"

  friend bool operator==(const Seconds&, const Seconds&) = default;
};

/// The duration of hundredths.
Seconds secondsOf(run::Hundredths hundredths);

}  // namespace korvelin::standings
