// Wires the command line, the system's terminal and clock to the program.
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>

#include "console/files.hpp"
#include "console/system_terminal.hpp"
#include "shell/command_line.hpp"
#include "shell/program.hpp"

using namespace korvelin;

int main(int argc, char* argv[]) {
  const shell::CommandLine command = shell::readCommandLine(argc, argv);
  if (command.mode != shell::CommandLine::Mode::kProgram) {
    return shell::runTool(command, std::cout, std::cerr);
  }
  std::optional<shell::ResumePoint> resume;
  if (command.resume) {
    resume = shell::findResumePoint(command.journal, console::stateDirectory(), std::cerr);
    if (!resume) return 2;
  }
  if (!console::standardStreamsAreTerminal()) {
    std::fputs("korvelin: standard input and output must be a terminal\n", stderr);
    return 255;
  }
  try {
    const auto terminal = console::openSystemTerminal();
    console::SystemClock clock;
    return shell::runProgram(*terminal, *terminal, clock, resume ? &*resume : nullptr,
                             command.livePort, command.session, command.feedPort.value_or(0));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvelin: %s\n", error.what());
    return 255;
  }
}
