#include "report/rescue.hpp"

#include <string_view>

#include "console/timestamped_files.hpp"
#include "report/report.hpp"

namespace korvelin::report {

RescueOutcome writeRescueReport(console::FileSystem& files, const run::RunModel& run,
                                std::time_t now) {
  if (!run.hasCompletedLap()) return {};
  const std::string text = reportText(run);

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
