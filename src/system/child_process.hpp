// A program started beside this one, such as korvelin-live: lines handed to its standard
// input and its output read without ever waiting for it, and its end noticed without waiting
// either. The platform's folder
// implements it; nothing of it can stop the program that started it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::system {

class ChildProcess {
 public:
  /// Ends the program, if it still runs, and collects it.
  virtual ~ChildProcess() = default;
  /// What it has written to its standard output and error since the last call; never waits.
  virtual std::string takeOutput() = 0;
  /// Whether it still runs; never waits.
  virtual bool running() = 0;
  /// Hands text to its standard input, and first what an earlier call could not: what the
  /// pipe cannot take now is kept for the next call (empty text only hands that on); never
  /// waits, and drops everything once the program has stopped reading.
  virtual void giveInput(std::string_view text) = 0;
};

/// Starts program (a path) with arguments, all UTF-8, its standard input a pipe for giveInput
/// (at its end when this program ends), its output
/// for takeOutput, and out of reach of the terminal's signals. Null, and *error set, when it
/// cannot be started.
std::unique_ptr<ChildProcess> startChildProcess(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                std::string* error);

/// The path of the program name installed in the same folder as the running program
/// (".exe" added on Windows).
std::string programBeside(const std::string& name);

/// The running program's process id.
long currentProcessId();

}  // namespace korvelin::system
