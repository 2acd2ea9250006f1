// What the system terminals of every platform share, apart from the system calls: the copy of
// what was drawn and the cells that changed against it, the notice of a terminal too small,
// the deadline of the one wait on the monotonic clock, and giving the terminal back when the
// program ends through std::terminate.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace korvelin::console {

class SystemTerminal;

/// Seconds of a clock that never jumps (not the time of day), for timing the waits.
double monotonicSeconds();

/// True when a terminal or window of columns x rows cannot show the 80x25 screen.
bool tooSmallForScreen(int columns, int rows);

/// The notice shown instead of the screen in place (a terminal, a console window) of columns
/// x rows that is too small for it.
std::string sizeNotice(std::string_view place, int columns, int rows);

/// The copy of the screen as the terminal shows it, kept to send only what changed.
class ShownScreen {
 public:
  /// Takes in the rows of screen marked changed since the last update (every row after
  /// redrawAll) and calls changed(row, first, last) for each row with cells that differ
  /// from the copy, first and last being the outermost such columns (every column after
  /// redrawAll). The copy holds the new cells when changed is called.
  template <typename Changed>
  void update(const Screen& screen, Changed changed);

  /// Makes the next update report every cell, whether it changed or not.
  void redrawAll() { redrawAll_ = true; }

  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }

 private:
  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> cells_{};
  bool redrawAll_ = false;
};

/// The end of a wait that may last timeoutSeconds (negative: without limit), counted down on
/// the monotonic clock and by the blocks that ran out: a block that the system ended at its
/// timeout has lasted that long whatever the clock says, so a wait ends also on a clock that
/// stands still or steps back (as one faked in a test may).
class WaitDeadline {
 public:
  WaitDeadline(double timeoutSeconds, double now);

  /// Seconds left at now: infinity without a limit, 0 or less once the time is up.
  double left(double now);

  /// How long the next block of the wait may last: the seconds left (infinity without a
  /// limit), or 0 once the time is up, so that what has already arrived is still read, once;
  /// nothing once that last look has been taken. A zero timeout is just that one look.
  std::optional<double> nextBlock(double now);

  /// The block of blockSeconds that began at begun ran out, the system's timeout ending it.
  void ranOut(double blockSeconds, double begun, double now);

 private:
  double left_;
  double last_;  // the clock when left_ was last counted down
  bool lastLook_ = false;
};

/// While a terminal is registered, std::terminate (an exception nobody catches) gives it back
/// before the program ends the way it would have, so that the shell gets a working terminal.
void restoreAtTerminate(SystemTerminal& terminal);
/// Puts the previous terminate handler back, if terminal is the one registered.
void forgetAtTerminate(SystemTerminal& terminal);
/// The registered terminal, or nullptr: for the platform's own crash handlers.
SystemTerminal* terminalToRestore();

template <typename Changed>
void ShownScreen::update(const Screen& screen, Changed changed) {
  const bool all = redrawAll_;
  redrawAll_ = false;
  const std::uint32_t dirty = all ? ~0u : screen.dirtyRows();
  for (int r = 1; r <= Screen::kRows; ++r) {
    if ((dirty & (1u << (r - 1))) == 0) continue;
    int first = all ? 1 : Screen::kColumns + 1;
    int last = all ? Screen::kColumns : 0;
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const Cell& now = screen.cell(r, c);
      Cell& shown = cells_[r - 1][c - 1];
      if (now == shown) continue;
      shown = now;
      if (c < first) first = c;
      last = c;
    }
    if (last >= first) changed(r, first, last);
  }
}

}  // namespace korvelin::console
