/*
 * Builds, reads back and claims file names made of a prefix, a local-time stamp and an optional
 * number. The writing and reading halves must agree on the stamp's length, the suffix and the
 * numbering, so a change to one needs the same change in the other. Creation uses numberedName to
 * step through candidates, leaving it to the caller's create to report a taken name.
 */
#include "system/timestamped_files.hpp"

#include <vector>

namespace korvelin::system {
namespace {

constexpr int kMaxNameTries = 100;
constexpr std::string_view kSuffix = ".txt";
constexpr std::size_t kStampLength = 15;  // YYYYMMDD-HHMMSS
constexpr std::size_t kMaxNumberDigits = 5;

}  // namespace

std::string timestampedStem(std::string_view prefix, std::time_t moment) {
  // The program has one thread, so the standard library's shared result is safe here.
  const std::tm local = *std::localtime(&moment);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string(prefix) + stamp;
}

std::string numberedName(std::string_view stem, int number) {
  std::string name(stem);
  if (number > 1) name += "-" + std::to_string(number);
  return name + std::string(kSuffix);
}

std::optional<TimestampedName> readTimestampedName(std::string_view name,
                                                   std::string_view prefix) {
  // The length check keeps prefix and suffix from overlapping and the stamp's 15 characters within
  // the name.
  if (name.size() < prefix.size() + kStampLength + kSuffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  TimestampedName read;
  read.stamp = std::string(name.substr(prefix.size(), kStampLength));
  for (std::size_t i = 0; i < kStampLength; ++i) {
    const char ch = read.stamp[i];
    // Only the shape is checked, not the calendar: 99999999-999999 passes.
    if (i == 8 ? ch != '-' : (ch < '0' || ch > '9')) return std::nullopt;
  }
  std::string_view rest = name.substr(prefix.size() + kStampLength);
  rest.remove_suffix(kSuffix.size());
  if (rest.empty()) return read;
  // A number is 2 or more, written without leading zeros, as numberedName writes it.
  if (rest[0] != '-' || rest.size() < 2 || rest.size() > 1 + kMaxNumberDigits || rest[1] == '0')
    return std::nullopt;
  // Replaces the default 1 before digits are added: "-10" gives 1, then 10. Five digits at most
  // cannot overflow an int.
  read.number = 0;
  for (const char ch : rest.substr(1)) {
    if (ch < '0' || ch > '9') return std::nullopt;
    read.number = read.number * 10 + (ch - '0');
  }
  if (read.number < 2) return std::nullopt;
  return read;
}

bool createTimestampedFile(FileSystem& files, std::string_view stem,
                           const std::function<bool(const std::string&, FileFailure*)>& create,
                           std::string* path, FileFailure* failure) {
  std::vector<std::string> places = {std::string()};
  // The empty place is the working directory, so an empty state directory would only try it twice.
  if (std::string state = files.stateDirectory(); !state.empty()) places.push_back(state);
  FileFailure first = FileFailure::kNone;
  for (const std::string& place : places) {
    FileFailure here = FileFailure::kNone;
    if (place.empty() || files.makeDirectories(place, &here)) {
      for (int number = 1; number <= kMaxNameTries; ++number) {
        *path = files.pathIn(place, numberedName(stem, number));
        // A file of the same second, an earlier run's, is never replaced.
        if (create(*path, &here)) {
          *failure = FileFailure::kNone;
          return true;
        }
        // After 100 taken names, kExists stays in here and the next place is tried.
        if (here != FileFailure::kExists) break;
      }
    }
    if (first == FileFailure::kNone) first = here;
  }
  path->clear();
  *failure = first;
  return false;
}

}  // namespace korvelin::system
