// The terminal of the machine the program runs on. This header is the same on
// every platform; each platform's folder (posix/ on Unix) implements it, and the build picks
// the implementation by the library it links.
#pragma once

#include <memory>

#include "console/screen.hpp"
#include "console/terminal.hpp"

namespace korvelin::console {

/// The terminal the program was started in, taken over for the life of the object.
class SystemTerminal : public Terminal {
 public:
  /// The size the program's screen needs.
  static constexpr int kNeededColumns = Screen::kColumns;
  static constexpr int kNeededRows = Screen::kRows;

  /// Gives the terminal back as it was found (mode, cursor, colours, normal screen); safe to
  /// call twice.
  virtual void restore() = 0;

  /// The exit status for a stop from outside, as the platform reports such an end (on Unix
  /// 128 + the signal); meaningful once stopRequested() is true.
  virtual int stopExitStatus() const = 0;
};

/// True when standard input and output are both a terminal the program can take over.
bool standardStreamsAreTerminal();

/// Takes over the terminal on standard input and output; throws std::runtime_error when it
/// cannot (an unknown terminal type).
std::unique_ptr<SystemTerminal> openSystemTerminal();

}  // namespace korvelin::console
