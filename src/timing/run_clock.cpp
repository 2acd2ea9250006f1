#include "timing/run_clock.hpp"

#include <cmath>

namespace korvelin::timing {

float clockDifference(float later, float earlier) {
  float seconds = later - earlier;
  if (seconds < 0) seconds += kSecondsPerDay;
  return seconds;
}

bool isDue(float last, float now) { return now > std::floor(last) + 1 || last > now; }

}  // namespace korvelin::timing
