#include "system/clock.hpp"

namespace korvelin::system {

float clockValue(int hours, int minutes, int seconds, int hundredths) {
  const long double total = ((hours * 60.0L + minutes) * 60.0L + seconds) * 100.0L + hundredths;
  return static_cast<float>(total / 100.0L);
}

}  // namespace korvelin::system
