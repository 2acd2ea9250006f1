#include "report/rescue.hpp"

#include <string_view>

#include "console/files.hpp"
#include "report/report.hpp"

namespace korvelin::report {
namespace {

constexpr int kMaxNameTries = 100;

}  // namespace

std::string rescueFileName(const std::tm& local) {
  char name[64];
  std::strftime(name, sizeof name, "korvelin-rescue-%Y%m%d-%H%M%S.txt", &local);
  return name;
}

RescueOutcome writeRescueReport(const run::RunModel& run, const std::string& directory,
                                std::time_t now) {
  if (!run.hasCompletedLap()) return {};
  const std::string text = reportText(run);

  // The program has one thread, so the standard library's shared result is safe here.
  const std::tm local = *std::localtime(&now);
  std::string base = rescueFileName(local);
  base.erase(base.size() - 4);  // ".txt"
  const std::string prefix = directory.empty() ? std::string() : directory + "/";

  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    const std::string path =
        prefix + base + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".txt";
    // An existing file, an earlier rescue among them, is never replaced.
    const console::FileFailure failure = console::createNewFile(path, text);
    if (failure == console::FileFailure::kExists) continue;
    if (failure != console::FileFailure::kNone) {
      return {"", std::string(console::fileFailureMessage(failure))};
    }
    return {path, ""};
  }
  return {"", std::string(console::fileFailureMessage(console::FileFailure::kExists))};
}

}  // namespace korvelin::report
