// The console: the screen, the keyboard, line input, function-key events, the clock and the
// one wait. Everything the program shows or reads goes through here.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_dispatch.hpp"
#include "console/keyboard.hpp"
#include "console/keys.hpp"
#include "console/line_input.hpp"
#include "console/screen.hpp"
#include "console/status_line.hpp"
#include "console/terminal.hpp"

namespace korvelin::console {

/// Thrown out of the wait once the terminal reports that the program was told to end from
/// outside (hang-up, termination); the program's own flow unwinds to main.
struct StopRequested {};

/// The exit status of a program ended by an error it cannot go on after.
inline constexpr int kFatalExitStatus = 255;

/// Thrown to end the program with an exit status (the fatal error ends with kFatalExitStatus).
struct ProgramExit {
  int status;
};

/// The text console of the program, over a terminal and a clock: the one place the program
/// draws, reads keys and waits. It puts together the screen, the keyboard, line input and the
/// function-key events, and owns the one wait.
class Console {
 public:
  using Handler = KeyDispatch::Handler;

  static constexpr std::size_t kQueueLength = Keyboard::kQueueLength;
  static constexpr std::size_t kLineLength = LineInput::kLineLength;
  static_assert(kQueueLength > kLineLength + 1, "a pasted line with its Enter fits the queue");

  Console(Terminal& terminal, system::Clock& clock);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  /// Row 2's one writer; every wait brings the row up to date with it before the screen is
  /// sent, and again after the hook before blocking.
  StatusLine& statusLine() { return statusLine_; }

  /// Sounds the terminal's bell.
  void bell() { terminal_.bell(); }

  // Text screen and keyboard.

  void clearScreen() { screen_.clearScreen(); }
  void moveCursor(int row, int column) { screen_.moveCursor(row, column); }
  void printText(std::string_view text, bool endLine = false) { screen_.printText(text, endLine); }
  void setColours(int foreground, int background) { screen_.setColours(foreground, background); }
  void setKeyLabel(int key, std::string_view text) { screen_.setKeyLabel(key, text); }
  void showKeyLegend() { screen_.showKeyLegend(); }
  void hideKeyLegend() { screen_.hideKeyLegend(); }

  /// The next key without waiting: "" when none is there, one character for an ordinary key
  /// or the next character of a label being typed, or "\0" and the scan code for an
  /// extended key.
  std::string readKey();

  /// Prints prompt and "? ", edits one line and reads it as one text item, asking again with
  /// "Redo from start" until it can.
  std::string inputText(std::string_view prompt) { return lineInput_.inputText(prompt); }
  /// As inputText, but reads the line as one number, rounded to single precision.
  float inputNumber(std::string_view prompt) { return lineInput_.inputNumber(prompt); }

  // Function-key events (key_dispatch.hpp says where a check point is needed). Key 0 in arm,
  // disarm and hold means every trappable key.

  void bindKey(int key, Handler handler) {
    dispatch_.bind(key, KeyDispatch::Press, std::move(handler));
  }
  void armKey(int key) { dispatch_.arm(key); }
  void disarmKey(int key) { dispatch_.disarm(key); }
  void holdKey(int key) { dispatch_.hold(key); }
  bool isArmed(int key) const { return dispatch_.isArmed(key); }
  bool isWithdrawalPending(int key) const {
    return dispatch_.isPending(key, KeyDispatch::Withdraw);
  }
  bool isHeld(int key) const { return dispatch_.isHeld(key); }
  bool isPending(int key) const { return dispatch_.isPending(key, KeyDispatch::Press); }

  // Withdrawing a press. While the withdraw key is trapped, Delete never reaches the keyboard
  // queue; followed within kWithdrawSeconds by a trapped key that has a withdrawal handler
  // (in any of its Shift, Ctrl and Alt forms), it withdraws that key's latest press instead
  // of pressing it: a press not yet handled is dropped, otherwise the withdrawal handler runs
  // at a check point, in the key's turn, held like a press. Any other keystroke, or none for
  // that long, ends the wait for the key, and the keystroke acts as usual.

  /// How long after Delete the key whose press it withdraws may come.
  static constexpr float kWithdrawSeconds = Keyboard::kPrefixSeconds;
  /// Makes handler the one that withdraws the latest handled press of key (1 to 10).
  void bindWithdrawal(int key, Handler handler) {
    dispatch_.bind(key, KeyDispatch::Withdraw, std::move(handler));
  }
  /// Switches the trapping of Delete on or off; off, Delete is an ordinary keystroke.
  void trapWithdrawKey(bool on) { keyboard_.trapWithdrawKey(on); }

  // Splitting a lap. Insert is a prefix key like Delete: while it is trapped it never reaches
  // the keyboard queue, and a trapped key with a split handler that follows it within
  // kWithdrawSeconds runs that handler, in the key's turn, instead of its press.

  /// Makes handler the one that splits the latest lap of key (1 to 10).
  void bindSplit(int key, Handler handler) {
    dispatch_.bind(key, KeyDispatch::Split, std::move(handler));
  }
  /// Switches the trapping of Insert on or off; off, Insert is an ordinary keystroke.
  void trapSplitKey(bool on) { keyboard_.trapSplitKey(on); }

  // Marking a car at the pit lane. Home is a prefix key like Insert; Delete and then Home
  // make one prefix, whose key takes back its latest pit mark.

  /// Makes handler the one that marks key (1 to 10) entering or leaving the pit lane.
  void bindPit(int key, Handler handler) { dispatch_.bind(key, KeyDispatch::Pit, std::move(handler)); }
  /// Makes handler the one that takes back the latest pit mark of key (1 to 10).
  void bindPitWithdrawal(int key, Handler handler) {
    dispatch_.bind(key, KeyDispatch::WithdrawPit, std::move(handler));
  }
  /// Switches the trapping of Home on or off; off, Home is an ordinary keystroke.
  void trapPitKey(bool on) { keyboard_.trapPitKey(on); }

  /// While Delete, Insert or Home waits for its key: the action the next trapped key takes
  /// (Withdraw, Split, Pit or WithdrawPit); Press when none waits or its time has run out.
  KeyDispatch::Action waitingPrefix() { return keyboard_.waitingPrefix(clock_.clockSeconds()); }
  /// The clock value at which the waiting prefix key came; its key may come until
  /// kWithdrawSeconds after it.
  float prefixTime() const { return keyboard_.prefixTime(); }

  /// A check point: collects press marks and runs every due handler. With no mark set it
  /// costs one test of one flag.
  void checkEvents() { dispatch_.checkPoint(); }

  /// The clock value: seconds since midnight.
  float clockSeconds() { return clock_.clockSeconds(); }
  /// Takes the clock's time of day afresh from the system (Clock::takeTimeOfDay).
  void takeTimeOfDay(float notBefore = -1) { clock_.takeTimeOfDay(notBefore); }

  // The one wait. Both bring the terminal up to date first, take in every keystroke that
  // arrives (trapping or queueing it) and return as soon as one has arrived or a press mark
  // is waiting. Keys already in the keyboard queue do not end them: a screen that reads keys
  // reads the queue empty before it waits, and one that reads none (the timing screen) leaves
  // them for a later read.

  /// Waits until a keystroke arrives.
  void waitForKey();
  /// Waits until a keystroke arrives or the clock reads more than deadline. A deadline that
  /// lies behind the clock (also across midnight) ends the wait at once.
  void waitUntil(float deadline);

  /// Ends the program through the fatal error: the message and location at the cursor, an
  /// empty line, "Press any key to return to system", one key, then ProgramExit{kFatalExitStatus}.
  [[noreturn]] void fatalError(std::string_view message, std::string_view location);

  /// Sets what runs in every wait after the screen has been sent and before the program
  /// blocks (making the run journal durable, bringing the status line up to date); what it
  /// prints is sent before blocking.
  void setBeforeBlocking(std::function<void()> hook) { beforeBlocking_ = std::move(hook); }
  /// The longest one wait blocks, in seconds (below 0: as long as it takes), so that the hook
  /// before it runs at least that often; a wait cut short returns as if its time had come.
  void setWaitLimit(double seconds) { waitLimit_ = seconds; }

 private:
  void pollTerminal();
  void wait(double timeoutSeconds);

  Terminal& terminal_;
  system::Clock& clock_;
  Screen screen_;
  StatusLine statusLine_;
  KeyDispatch dispatch_;
  Keyboard keyboard_{dispatch_, terminal_, clock_};
  LineInput lineInput_{screen_, keyboard_, terminal_, [this] { wait(-1); }};
  std::vector<Key> arrived_;
  std::function<void()> beforeBlocking_;
  double waitLimit_ = -1;
};

}  // namespace korvelin::console
