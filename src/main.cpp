// Wires the system's terminal and clock to the program.
#include <cstdio>
#include <exception>

#include "console/system_terminal.hpp"
#include "shell/program.hpp"

using namespace korvelin;

int main() {
  if (!console::standardStreamsAreTerminal()) {
    std::fputs("korvelin: standard input and output must be a terminal\n", stderr);
    return 255;
  }
  try {
    const auto terminal = console::openSystemTerminal();
    console::SystemClock clock;
    return shell::runProgram(*terminal, *terminal, clock);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvelin: %s\n", error.what());
    return 255;
  }
}
