// The terminal of the spinning comparison build: the one wait never blocks.
#pragma once

#include <vector>

#include "console/terminal.hpp"

namespace korvelin::console {

/// Passes everything to another terminal, except that every wait for input only collects
/// what has already arrived, so the program's loops run without pause. Only the benchmark
/// build uses it, as the reference for the processor time that waiting saves and for the
/// quickest response to a key.
class SpinningTerminal : public Terminal {
 public:
  /// Wraps terminal, which must outlive this object.
  explicit SpinningTerminal(Terminal& terminal) : terminal_(terminal) {}

  void present(const Screen& screen, bool cursorVisible) override {
    terminal_.present(screen, cursorVisible);
  }
  /// Collects the keystrokes that have arrived, whatever the timeout asks for.
  void waitForInput(double, std::vector<Key>& keys) override { terminal_.waitForInput(0, keys); }
  void bell() override { terminal_.bell(); }
  bool stopRequested() const override { return terminal_.stopRequested(); }

 private:
  Terminal& terminal_;
};

}  // namespace korvelin::console
