// A clock for the program under test that stands at a time the test sets: libfaketime reads
// it from a file at every clock call, and the test moves it on between the presses.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace korvelin::e2e {

/// The time of day every program started with its environment sees.
class SteppedClock {
 public:
  SteppedClock() {
    path_ = (std::filesystem::temp_directory_path() /
             ("korvelin-clock-" + std::to_string(::getpid())))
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

  /// The clock stands at 10:00:00 plus seconds (below an hour), until it is set again; the
  /// file is replaced in one step so that a reader never sees half of it.
  void set(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-23 10:%02d:%02d\n", seconds / 60, seconds % 60);
    {
      std::ofstream out(path_ + ".new", std::ios::trunc);
      out << text;
    }
    std::filesystem::rename(path_ + ".new", path_);
  }

  /// The environment of a program that reads this clock; file times stay real. The Linux
  /// program's clocks that are never set stand still with it, so each press is timed exactly
  /// at the moment set; wine's own waits need those clocks running, so under wine they stay
  /// real, and korvelin.exe times its laps by the real time between the presses.
  std::vector<std::pair<std::string, std::string>> environment(bool underWine = false) const {
    std::vector<std::pair<std::string, std::string>> variables = {
        {"LD_PRELOAD", "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"},
        {"FAKETIME_TIMESTAMP_FILE", path_},
        {"FAKETIME_NO_CACHE", "1"},
        {"NO_FAKE_STAT", "1"},
        {"TZ", "UTC"}};
    if (underWine) variables.emplace_back("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    // Under the sanitizers libfaketime comes before their runtime in the preload list.
    const char* asan = std::getenv("ASAN_OPTIONS");
    variables.emplace_back("ASAN_OPTIONS",
                           std::string(asan != nullptr && *asan ? std::string(asan) + ":" : "") +
                               "verify_asan_link_order=0");
    return variables;
  }

 private:
  std::string path_;
};

}  // namespace korvelin::e2e
