#include "figures/lap_stats.hpp"
#include "figures/time_text.hpp"

namespace korvelin::figures {

float shownLapSeconds(float seconds) {
  // The seconds part read as the nearest single to its decimal text, which for the
  // thousandths of a minute is the nearest single to their value; then one expression,
  // carried out in double and rounded once.
  const figures::ShownTime shown = figures::shownTime(seconds);
  const auto secondsPart = static_cast<float>(shown.thousandths / 1000.0);
  return static_cast<float>(static_cast<double>(shown.minutes) * 60.0 +
                            static_cast<double>(secondsPart));
}

LapStats lapStats(const run::Car& car, float trackLength) {
  LapStats stats;
  for (int lap = 1; lap <= car.lapCount(); ++lap) {
    const float v = shownLapSeconds(car.lap(lap).seconds);
    if (v <= 0) break;
    if (lap == 1) {
      stats.hasLaps = true;
      stats.totalSeconds = v;
      stats.averageSeconds = v;
      stats.fastestSeconds = v;
      stats.slowestSeconds = v;
      stats.lapsCounted = 1;
    } else {
      stats.totalSeconds = stats.totalSeconds + v;
      stats.averageSeconds = stats.totalSeconds / static_cast<float>(lap);
      stats.lapsCounted = stats.lapsCounted + 1;
      if (v < stats.fastestSeconds) stats.fastestSeconds = v;
      if (v > stats.slowestSeconds) stats.slowestSeconds = v;
    }
  }
  if (stats.hasLaps) {
    // trackLength / seconds * 3600 in double, rounded once when stored.
    auto speed = [trackLength](float seconds) {
      return static_cast<float>(static_cast<double>(trackLength) / seconds * 3600.0);
    };
    stats.fastestSpeed = speed(stats.fastestSeconds);
    stats.slowestSpeed = speed(stats.slowestSeconds);
    stats.averageSpeed = speed(stats.averageSeconds);
  }
  return stats;
}

}  // namespace korvelin::figures
