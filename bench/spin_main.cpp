// korvelin-spin, the benchmarks' comparison build: the same program whose one wait never
// blocks, so that its loops run without pause.
#include <cstdio>
#include <exception>

#include "console/system_terminal.hpp"
#include "shell/program.hpp"
#include "spinning_terminal.hpp"
#include "system/clock.hpp"

using namespace korvelin;

int main() {
  if (!console::standardStreamsAreTerminal()) {
    std::fputs("korvelin: standard input and output must be a terminal\n", stderr);
    return 255;
  }
  try {
    const auto terminal = console::openSystemTerminal();
    system::SystemClock clock;
    console::SpinningTerminal spinning(*terminal);
    return shell::runProgram(*terminal, spinning, clock, system::systemFileSystem());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvelin: %s\n", error.what());
    return 255;
  }
}
