// A fresh folder of a test's own in the system's temporary folder, on every platform.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace korvelin::support {

/// Makes a new, empty folder whose name starts with prefix; an empty path when none could be
/// made.
inline std::filesystem::path makeTemporaryDirectory(std::string_view prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path =
        base / (std::string(prefix) + std::to_string(random() % 1'000'000'000'000ULL));
    if (std::filesystem::create_directory(path, error)) return path;
  }
  return {};
}

}  // namespace korvelin::support
