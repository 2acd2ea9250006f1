// The time of day a program under test sees, set by the test: libfaketime reads it from a file
// at every clock call, and the test moves it on between the keys it sends.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace korvelin::e2e {

/// A clock standing at 10:00:00 plus the seconds last set, until it is set again.
class SteppedClock {
 public:
  SteppedClock() {
    path_ = (std::filesystem::temp_directory_path() /
             ("korvelin-stepped-clock-" + std::to_string(::getpid())))
                .string();
    set(0);
  }
  ~SteppedClock() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    std::filesystem::remove(path_ + ".new", ignored);
  }
  SteppedClock(const SteppedClock&) = delete;
  SteppedClock& operator=(const SteppedClock&) = delete;

  /// Stands the clock at 10:00:00 plus seconds (under an hour); the file is replaced in one
  /// step so that a reader never sees half of it.
  void set(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-23 10:%02d:%02d\n", seconds / 60, seconds % 60);
    {
      std::ofstream out(path_ + ".new", std::ios::trunc);
      out << text;
    }
    std::filesystem::rename(path_ + ".new", path_);
  }

  /// The environment of a program that reads this clock; the monotonic clock, which times
  /// the waits, and file times stay real.
  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"LD_PRELOAD", "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"},
            {"FAKETIME_TIMESTAMP_FILE", path_},
            {"FAKETIME_NO_CACHE", "1"},
            {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
            {"NO_FAKE_STAT", "1"},
            {"TZ", "UTC"}};
  }

 private:
  std::string path_;
};

}  // namespace korvelin::e2e
