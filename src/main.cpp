// Wires the real terminal and clock to the program and turns every way out into an exit status.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <exception>

#include "console/console.hpp"
#include "console/real/ncurses_terminal.hpp"
#include "report/rescue.hpp"
#include "shell/shell.hpp"

using namespace korvelin;

namespace {

// The laps live only in memory: before the program goes down for any reason but its own
// quit question, the current run is written to a new file in the working directory.
void rescueLaps(const shell::Shell& shell, console::NcursesTerminal& terminal) {
  const report::RescueOutcome outcome = report::writeRescueReport(
      shell.timingState(), shell.unitSystem(), shell.trackLength(), "", std::time(nullptr));
  terminal.restore();
  if (!outcome.error.empty()) {
    std::fprintf(stderr, "korvelin: the laps could not be rescued: %s\n", outcome.error.c_str());
  } else if (!outcome.path.empty()) {
    std::fprintf(stderr, "korvelin: the laps of the run were saved to %s\n", outcome.path.c_str());
  }
}

}  // namespace

int main() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("korvelin: standard input and output must be a terminal\n", stderr);
    return 255;
  }
  try {
    console::NcursesTerminal terminal;
    console::RealClock clock;
    console::Console console(terminal, clock);
    shell::Shell shell(console);
    try {
      const int status = shell.run();
      terminal.restore();
      return status;
    } catch (const console::ProgramExit& exit) {
      terminal.restore();
      return exit.status;
    } catch (const console::StopRequested&) {
      // Told to end from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT, or the terminal closed).
      rescueLaps(shell, terminal);
      return 128 + terminal.stopSignal();
    } catch (const std::exception& error) {
      rescueLaps(shell, terminal);
      std::fprintf(stderr, "korvelin: %s\n", error.what());
      return 255;
    } catch (...) {
      rescueLaps(shell, terminal);
      std::fputs("korvelin: unexpected error\n", stderr);
      return 255;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvelin: %s\n", error.what());
    return 255;
  }
}
