#include "shell/program.hpp"

#include <cstdio>
#include <ctime>
#include <exception>

#include "console/console.hpp"
#include "report/rescue.hpp"
#include "shell/shell.hpp"

namespace korvelin::shell {
namespace {

// The laps live only in memory: before the program goes down for any reason but its own
// quit question, the current run is written to a new file in the working directory.
void rescueLaps(const Shell& shell, console::SystemTerminal& terminal) {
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

int runProgram(console::SystemTerminal& system, console::Terminal& display, console::Clock& clock) {
  console::Console console(display, clock);
  Shell shell(console);
  try {
    const int status = shell.run();
    system.restore();
    return status;
  } catch (const console::ProgramExit& exit) {
    system.restore();
    return exit.status;
  } catch (const console::StopRequested&) {
    // Told to end from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT, or the terminal closed).
    rescueLaps(shell, system);
    return system.stopExitStatus();
  } catch (const std::exception& error) {
    rescueLaps(shell, system);
    std::fprintf(stderr, "korvelin: %s\n", error.what());
    return 255;
  } catch (...) {
    rescueLaps(shell, system);
    std::fputs("korvelin: unexpected error\n", stderr);
    return 255;
  }
}

}  // namespace korvelin::shell
