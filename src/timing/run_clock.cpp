/*
 * Decides when a once-a-second display is due again.
 */
#include "timing/run_clock.hpp"

#include <cmath>

namespace korvelin::timing {

// Flooring prevents drift: 100.9 falls due past 101, not 101.9.
bool isDue(float last, float now) { return now > std::floor(last) + 1 || last > now; }

}  // namespace korvelin::timing
