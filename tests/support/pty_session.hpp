// The real korvelin binary in a pseudo-terminal, its output read through a terminal emulator
// (libvterm), so that tests see characters and colours at rows and columns as a user does.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace korvelin::e2e {

/// Tells every session how to learn that the test running it has failed, so that its log is
/// kept; until a test binary sets one, no session keeps its log.
void setFailureCheck(bool (*currentTestFailed)());

/// What one cell of the emulated terminal shows.
struct CellView {
  std::string text;  ///< The character as UTF-8; a blank for an empty cell.
  int foreground;    ///< Palette index, or -1 for the terminal's default colour.
  int background;    ///< Palette index, or -1 for the terminal's default colour.
  bool bold;
  bool reverse;
};

/// The program running in a pseudo-terminal of a given size, in a fresh temporary working
/// directory with TERM=xterm-256color and a state directory of its own in it (.state). The
/// program is the built binary, or the one that the environment variable
/// KORVELIN_TEST_BINARY names when it is set. On a failed test the session's screen and the
/// bytes it received are kept in a log in that directory; otherwise the directory is removed.
class PtySession {
 public:
  struct Options {
    int rows = 25;
    int columns = 80;
    std::string term = "xterm-256color";
    /// Further environment variables of the program, set after TERM and LC_ALL.
    std::vector<std::pair<std::string, std::string>> environment = {};
    /// The program's arguments.
    std::vector<std::string> arguments = {};
    /// A working directory to start in instead of a fresh one; it is never removed.
    std::string directory = {};
    /// The command to start instead of the program, with its arguments (korvelin.exe under
    /// wine64); empty for the program itself.
    std::vector<std::string> command = {};
  };

  PtySession();
  explicit PtySession(Options options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  /// Writes raw bytes to the program, as typed.
  void send(std::string_view bytes);
  /// Sends a key as xterm sends it: "F1".."F12", "Up", "Down", "Left", "Right", "Home", "End",
  /// "Insert", "Delete", "PageUp", "PageDown", "Enter", "Esc", "Backspace", "Tab", each with
  /// optional "Shift+", "Alt+", "Ctrl+" in front (as in "Ctrl+Shift+F1").
  void sendKey(std::string_view name);
  /// The bytes xterm sends for a named key (see sendKey).
  static std::string keyBytes(std::string_view name);

  /// The text of a row (1 is the top), one character per column, blanks included.
  std::string rowText(int row) const;
  /// The row's text without blanks at its end.
  std::string rowTrimmed(int row) const;
  CellView cell(int row, int column) const;
  /// Every row, one line each, for failure messages.
  std::string screenText() const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }

  /// Reads the program's output until condition holds or timeoutSeconds pass; true if it held.
  bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds = 10);
  /// Waits until row's text without blanks at the end is exactly text.
  bool waitForRow(int row, std::string_view text, double timeoutSeconds = 10);
  /// Waits until row contains text anywhere.
  bool waitForRowContaining(int row, std::string_view text, double timeoutSeconds = 10);
  /// Reads output for the given time (for showing that nothing more happens).
  void drain(double seconds);

  /// Gives the terminal a new size; the program gets SIGWINCH.
  void resize(int rows, int columns);
  void sendSignal(int signal);
  /// Closes the terminal's master side, as when a terminal window is closed.
  void closeTerminal();
  /// Waits for the program to end; its exit status, or 128 + the signal that killed it, or
  /// nothing if it did not end in time.
  std::optional<int> waitForExit(double timeoutSeconds = 10);
  bool exited() const { return exitStatus_.has_value(); }
  /// The signal that ended the program; 0 while it runs or when it exited by itself.
  int terminatingSignal() const { return terminatingSignal_; }
  /// The terminal's modes as they stand now, as the program (or its end) left them.
  termios terminalModes() const;

  pid_t pid() const { return pid_; }
  /// The program's working directory, removed with the session unless the test failed.
  const std::string& directory() const { return directory_; }
  /// Every byte the program wrote to the terminal.
  const std::string& received() const { return received_; }
  /// User plus system CPU seconds of the program so far, from /proc/PID/stat.
  double cpuSeconds() const;

 private:
  bool readOnce(int timeoutMs);
  void writeLog() const;

  int master_ = -1;
  int pidfd_ = -1;
  pid_t pid_ = -1;
  std::string directory_;
  bool ownsDirectory_ = true;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_;
  int columns_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  bool hangUp_ = false;
  std::optional<int> exitStatus_;
  int terminatingSignal_ = 0;
  std::string received_;

  friend struct VTermCallbacks;
};

}  // namespace korvelin::e2e
