// A duration as every view of a run shows it: in seconds with three decimals, the digits of
// the report's time text and of the lap table's CSV.
#pragma once

#include <string>

namespace korvelin::standings {

/// A duration in seconds with three decimals, as the lap table's CSV writes it: the value
/// and the text it is written with, so that every view shows the same digits.
struct Seconds {
  double value = 0;
  std::string text;  ///< "72.340"
};

/// The duration as the report's time text shows it (cut, never rounded, to the thousandth).
Seconds secondsOf(float duration);

}  // namespace korvelin::standings
