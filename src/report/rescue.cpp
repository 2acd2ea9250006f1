/*
 * Renders the run's report once, then hands the timestamped-name helper a callback that tries to
 * create a file with that text at a given path.
 */
#include "report/rescue.hpp"

#include <string_view>

#include "report/report.hpp"
#include "system/timestamped_files.hpp"

namespace korvelin::report {

bool writeRescueReport(system::FileSystem& files, const run::RunModel& run, std::time_t now,
                       std::string* path, std::string* error) {
  // Cleared before the early return, so a reused string cannot pass off an earlier rescue's name
  // as this one's.
  path->clear();
  if (!run.hasCompletedLap()) return true;
  const std::string text = reportText(run);

  system::FileFailure failure = system::FileFailure::kNone;
  // An existing file, an earlier rescue among them, is never replaced.
  if (!system::createTimestampedFile(
          files, system::timestampedStem(kRescueNamePrefix, now),
          [&](const std::string& path, system::FileFailure* failed) {
            // Here path is the candidate name, hiding the outer output pointer.
            return files.createNewFile(path, text, failed);
          },
          path, &failure)) {
    *error = std::string(system::fileFailureMessage(failure));
    return false;
  }
  return true;
}

}  // namespace korvelin::report
