// Running a system tool from a test (cpack, dpkg, groff) and taking its output apart.
#pragma once

#include <string>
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
/// working directory when empty), with no standard input, and waits for it to end.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& directory = "");

/// The lines of a text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace korvelin::e2e
