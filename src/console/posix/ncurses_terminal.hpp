// The real terminal on Unix, through ncursesw.
#pragma once

#include <memory>

#include "console/system_terminal.hpp"

namespace korvelin::console {

/// Takes over the terminal on standard input and output for the life of the object, and
/// gives it back as it was found on every way out.
class NcursesTerminal : public SystemTerminal {
 public:
  /// Sets up the terminal; throws std::runtime_error when the terminal type is unknown.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void present(const Screen& screen, bool cursorVisible) override;
  void waitForInput(double timeoutSeconds, std::vector<Key>& keys) override;
  void bell() override;
  bool stopRequested() const override;
  void restore() override;
  /// 128 + the signal that asked the program to end.
  int stopExitStatus() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvelin::console
