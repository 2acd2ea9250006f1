// Running a system tool from a test (cpack, dpkg, groff) and taking its output apart.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace korvelin::e2e {

/// What a finished command gave back.
struct CommandResult {
  std::string commandLine;  ///< The program and its arguments, joined by blanks.
  int status = -1;          ///< The exit status, 128 + the signal that ended it, 127 if not found.
  std::string out;          ///< Everything it wrote to standard output.
  std::string err;          ///< Everything it wrote to standard error.

  /// The command line, its status and its output, for failure messages.
  std::string describe() const;
};

/// Runs argv[0] (looked up in PATH) with the given arguments in directory (the test's own
/// working directory when empty), with no standard input, and waits for it to end. The
/// command gets a state directory of its own, as a pseudo-terminal session does: .state in
/// directory, or a fresh temporary one (removed after) when directory is empty, so that no
/// journal in the user's own state directory changes what a test sees. environment is set
/// after that, and may name another.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& directory = "",
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

/// The whole of a file's bytes; empty when it cannot be read.
std::string fileText(const std::filesystem::path& path);

/// The one run journal in directory, or an empty path when it holds none or more than one.
std::filesystem::path onlyJournal(const std::filesystem::path& directory);

/// The lines of a text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace korvelin::e2e
