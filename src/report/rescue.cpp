#include "report/rescue.hpp"

#include <algorithm>
#include <string_view>

#include "console/timestamped_files.hpp"
#include "report/report.hpp"

namespace korvelin::report {

bool hasCompletedLap(const timing::TimingState& state) {
  for (int car = 1; car <= timing::kCars; ++car) {
    if (state.car(car).lapCount > 0) return true;
  }
  return false;
}

RescueOutcome writeRescueReport(console::FileSystem& files, const timing::TimingState& state,
                                std::int16_t unitSystem, float trackLength, std::time_t now) {
  if (!hasCompletedLap(state)) return {};
  float lapCount = 0;
  for (int car = 1; car <= timing::kCars; ++car)
    lapCount = std::max(lapCount, state.car(car).lapCount);
  const std::string text = reportText(state, lapCount, unitSystem, trackLength);

  RescueOutcome outcome;
  console::FileFailure failure = console::FileFailure::kNone;
  // An existing file, an earlier rescue among them, is never replaced.
  if (!console::createTimestampedFile(
          files, console::timestampedStem(kRescueNamePrefix, now),
          [&](const std::string& path, console::FileFailure* failed) {
            return files.createNewFile(path, text, failed);
          },
          &outcome.path, &failure)) {
    outcome.error = std::string(console::fileFailureMessage(failure));
  }
  return outcome;
}

}  // namespace korvelin::report
