// The real terminal, through ncursesw.
#pragma once

#include <memory>

#include "console/terminal.hpp"

namespace korvelin::console {

/// Takes over the terminal on standard input and output for the life of the object, and
/// gives it back as it was found on every way out.
class NcursesTerminal : public Terminal {
 public:
  /// The size the program's screen needs.
  static constexpr int kNeededColumns = 80;
  static constexpr int kNeededRows = 25;

  /// Sets up the terminal; throws std::runtime_error when the terminal type is unknown.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void present(const Screen& screen, bool cursorVisible) override;
  void waitForInput(double timeoutSeconds, std::vector<Key>& keys) override;
  void bell() override;
  bool stopRequested() const override;

  /// The signal that asked the program to end (SIGHUP also when the terminal went away);
  /// 0 while none has.
  int stopSignal() const;

  /// Gives the terminal back (mode, cursor, colours, normal screen); safe to call twice.
  void restore();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The local time of day from the system clock, in hundredths of a second.
class RealClock : public Clock {
 public:
  float clockSeconds() override;
};

}  // namespace korvelin::console
