#include "report/rescue.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "report/report.hpp"
#include "report/report_file.hpp"

namespace korvelin::report {
namespace {

constexpr int kMaxNameTries = 100;

int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

bool hasCompletedLap(const timing::TimingState& state) {
  for (int car = 1; car <= timing::kCars; ++car) {
    if (state.car(car).lapCount > 0) return true;
  }
  return false;
}

std::string rescueFileName(const std::tm& local) {
  char name[64];
  std::strftime(name, sizeof name, "korvelin-rescue-%Y%m%d-%H%M%S.txt", &local);
  return name;
}

RescueOutcome writeRescueReport(const timing::TimingState& state, std::int16_t unitSystem,
                                float trackLength, const std::string& directory, std::time_t now) {
  if (!hasCompletedLap(state)) return {};
  float lapCount = 0;
  for (int car = 1; car <= timing::kCars; ++car) lapCount = std::max(lapCount, state.car(car).lapCount);
  const std::string text = reportText(state, lapCount, unitSystem, trackLength);

  std::tm local{};
  localtime_r(&now, &local);
  std::string base = rescueFileName(local);
  base.erase(base.size() - 4);  // ".txt"
  const std::string prefix = directory.empty() ? std::string() : directory + "/";

  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    const std::string path =
        prefix + base + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".txt";
    // O_EXCL: an existing file, an earlier rescue among them, is never replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {"", std::string(fileErrorMessage(errno))};
    }
    int error = writeAll(fd, text);
    if (error == 0 && ::fsync(fd) < 0) error = errno;
    if (::close(fd) < 0 && errno != EINTR && error == 0) error = errno;
    if (error != 0) return {path, std::string(fileErrorMessage(error))};
    return {path, ""};
  }
  return {"", std::string(fileErrorMessage(EEXIST))};
}

}  // namespace korvelin::report
