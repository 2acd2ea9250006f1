#include "console/console.hpp"

#include <optional>

namespace korvelin::console {

Console::Console(Terminal& terminal, system::Clock& clock) : terminal_(terminal), clock_(clock) {}

void Console::pollTerminal() {
  arrived_.clear();
  terminal_.waitForInput(0, arrived_);
  keyboard_.takeIn(arrived_);
}

void Console::wait(double timeoutSeconds) {
  if (terminal_.stopRequested()) throw StopRequested{};
  statusLine_.draw(screen_, clock_.clockSeconds());
  terminal_.present(screen_, lineInput_.editing());
  screen_.clearDirty();
  if (beforeBlocking_) {
    beforeBlocking_();
    statusLine_.draw(screen_, clock_.clockSeconds());
    // What the hook printed (a notice) is shown before the wait, not after it.
    if (screen_.dirtyRows() != 0) {
      terminal_.present(screen_, lineInput_.editing());
      screen_.clearDirty();
    }
  }
  if (waitLimit_ >= 0 && (timeoutSeconds < 0 || timeoutSeconds > waitLimit_)) {
    timeoutSeconds = waitLimit_;
  }
  // A notice that ends gives the row back on time, whatever the screen waits for.
  const std::optional<double> noticeEnds = statusLine_.secondsToNextEnd(clock_.clockSeconds());
  if (noticeEnds && (timeoutSeconds < 0 || timeoutSeconds > *noticeEnds + 0.01)) {
    timeoutSeconds = *noticeEnds + 0.01;
  }
  arrived_.clear();
  terminal_.waitForInput(timeoutSeconds, arrived_);
  keyboard_.takeIn(arrived_);
  if (terminal_.stopRequested()) throw StopRequested{};
}

void Console::waitForKey() {
  if (dispatch_.marksSet()) return;
  wait(-1);
}

void Console::waitUntil(float deadline) {
  if (dispatch_.marksSet()) return;
  const float now = clock_.clockSeconds();
  // A deadline more than half a day ahead was set before the clock passed midnight.
  if (now > deadline || deadline - now > 43200.0f) return;
  // The clock must read more than the deadline; one hundredth past it is the first such tick.
  wait(static_cast<double>(deadline) - now + 0.01);
}

std::string Console::readKey() {
  if (!keyboard_.typingLabel()) pollTerminal();
  return keyboard_.readKey(screen_);
}

void Console::fatalError(std::string_view message, std::string_view location) {
  screen_.printText("", true);
  std::string text(message);
  text += " in ";
  text += location;
  screen_.printText(text, true);
  screen_.printText("", true);
  screen_.printText("Press any key to return to system", false);
  keyboard_.clear();
  do {
    wait(-1);
  } while (keyboard_.queueEmpty() && !dispatch_.marksSet());
  screen_.printText("", true);
  throw ProgramExit{kFatalExitStatus};
}

}  // namespace korvelin::console
