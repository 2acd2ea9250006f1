/*
 * Subtracts two clock readings, allowing for one midnight between them.
 */
#include "run/clock.hpp"

namespace korvelin::run {

float clockDifference(float later, float earlier) {
  float seconds = later - earlier;
  if (seconds < 0) seconds += kSecondsPerDay;
  return seconds;
}

}  // namespace korvelin::run
