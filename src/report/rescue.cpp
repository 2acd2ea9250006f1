#include "report/rescue.hpp"

#include <string_view>

#include "console/timestamped_files.hpp"
#include "report/report.hpp"

namespace korvelin::report {

bool writeRescueReport(console::FileSystem& files, const run::RunModel& run, std::time_t now,
                       std::string* path, std::string* error) {
  path->clear();
  if (!run.hasCompletedLap()) return true;
  const std::string text = reportText(run);

  console::FileFailure failure = console::FileFailure::kNone;
  // An existing file, an earlier rescue among them, is never replaced.
  if (!console::createTimestampedFile(
          files, console::timestampedStem(kRescueNamePrefix, now),
          [&](const std::string& path, console::FileFailure* failed) {
            return files.createNewFile(path, text, failed);
          },
          path, &failure)) {
    *error = std::string(console::fileFailureMessage(failure));
    return false;
  }
  return true;
}

}  // namespace korvelin::report
