// The names of the files the program makes on its own (the run journal, the rescue report):
// a prefix and the local date and time, "-2", "-3" ... when that name is taken, ".txt"; in the
// working directory, or in the state directory when the working directory takes none.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "system/files.hpp"

namespace korvelin::system {

/// prefix and the local time of moment: prefix + "YYYYMMDD-HHMMSS".
std::string timestampedStem(std::string_view prefix, std::time_t moment);

/// The number-th name of a stem: stem + ".txt" for 1, stem + "-2.txt" for 2, and so on.
std::string numberedName(std::string_view stem, int number);

/// What a timestamped name was made of: its date and time and its number.
struct TimestampedName {
  std::string stamp;  ///< YYYYMMDD-HHMMSS
  int number = 1;     ///< 1 for the name without a number

  friend auto operator<=>(const TimestampedName&, const TimestampedName&) = default;
};

/// The date, time and number of a name made by timestampedStem(prefix) and numberedName;
/// nothing for any other name.
std::optional<TimestampedName> readTimestampedName(std::string_view name, std::string_view prefix);

/// Makes a new file under a name of stem: create is called with a path until it succeeds.
/// A name that create finds taken (kExists) goes on to the next number; any other failure
/// goes on to the next place: the working directory first, then the state directory (made
/// with its parents when it is tried). False when no place took the file, with the failure
/// of the working directory; path is the file made.
bool createTimestampedFile(FileSystem& files, std::string_view stem,
                           const std::function<bool(const std::string&, FileFailure*)>& create,
                           std::string* path, FileFailure* failure);

}  // namespace korvelin::system
