// The real terminal on Windows, through the console API.
#pragma once

#include <memory>

#include "console/system_terminal.hpp"

namespace korvelin::console {

/// Takes over the console on standard input and output for the life of the object: a screen
/// buffer of its own, shown instead of the console's, and the input in raw mode. Gives both
/// back as they were found on every way out.
class WindowsTerminal : public SystemTerminal {
 public:
  /// Sets up the console; throws std::runtime_error when there is none.
  WindowsTerminal();
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  void present(const Screen& screen, bool cursorVisible) override;
  void waitForInput(double timeoutSeconds, std::vector<Key>& keys) override;
  void bell() override;
  bool stopRequested() const override;
  /// Gives the console back (its screen buffer and input mode); once it has run, a close of
  /// the console window may end the process.
  void restore() override;
  /// The status Windows itself gives a console program ended by a close, log-off or shutdown.
  int stopExitStatus() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvelin::console
