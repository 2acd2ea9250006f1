// Wires the real terminal and clock to the program and turns every way out into an exit status.
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "console/console.hpp"
#include "console/real/ncurses_terminal.hpp"
#include "shell/shell.hpp"

using namespace korvelin;

int main() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("korvelin: standard input and output must be a terminal\n", stderr);
    return 255;
  }
  try {
    console::NcursesTerminal terminal;
    console::RealClock clock;
    try {
      console::Console console(terminal, clock);
      const int status = shell::Shell(console).run();
      terminal.restore();
      return status;
    } catch (const console::ProgramExit& exit) {
      terminal.restore();
      return exit.status;
    } catch (const console::StopRequested&) {
      // Told to end from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT, or the terminal closed).
      terminal.restore();
      // The rescue of the recorded laps comes here, after the terminal is given back.
      return 128 + terminal.stopSignal();
    } catch (const std::exception& error) {
      terminal.restore();
      std::fprintf(stderr, "korvelin: %s\n", error.what());
      return 255;
    } catch (...) {
      terminal.restore();
      std::fputs("korvelin: unexpected error\n", stderr);
      return 255;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvelin: %s\n", error.what());
    return 255;
  }
}
