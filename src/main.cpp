// Wires the command line, the system's terminal and clock to the program.
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/system_terminal.hpp"
#include "journal/journal_reader.hpp"
#include "shell/command_line.hpp"
#include "shell/program.hpp"
#include "system/clock.hpp"
#include "system/files.hpp"

using namespace korvelin;

int main(int argc, char* argv[]) {
  system::FileSystem& files = system::systemFileSystem();
  // No file of the program's ever takes the place of a run journal: of whatever the journal
  // reader would take for one.
  files.keepFiles(journal::readsAsJournal, journal::kMaxJournalBytes);
  shell::CommandLine command;
  if (std::string error; !shell::readCommandLine(argc, argv, &command, &error)) {
    return shell::refuseCommandLine(error, std::cerr);
  }
  if (command.mode != shell::CommandLine::Mode::kProgram) {
    return shell::runTool(command, files, std::cout, std::cerr);
  }
  // A bad event file is refused before anything of the program starts.
  std::optional<event::EventFile> event;
  if (!command.eventFile.empty()) {
    event.emplace();
    if (std::string error; !shell::loadEvent(files, &command, &*event, &error)) {
      std::fprintf(stderr, "korvelin: %s\n", error.c_str());
      return 2;
    }
  }
  std::optional<shell::ResumePoint> resume;
  if (command.resume) {
    resume.emplace();
    std::string error;
    if (!shell::findResumePoint(files, command.journal, &*resume, &error)) {
      std::fputs(error.c_str(), stderr);
      return 2;
    }
    if (!resume->warning.empty()) std::fprintf(stderr, "korvelin: %s\n", resume->warning.c_str());
  }
  if (!console::standardStreamsAreTerminal()) {
    std::fputs("korvelin: standard input and output must be a terminal\n", stderr);
    return console::kFatalExitStatus;
  }
  if (argc <= 1) {
    // Started without options, the program offers an interrupted run in the working
    // directory (then the state directory) first: a double click gives no --resume.
    resume.emplace();
    if (!shell::findInterruptedRun(files, &*resume)) resume.reset();
  }
  try {
    const auto terminal = console::openSystemTerminal();
    system::SystemClock clock;
    return shell::runProgram(*terminal, *terminal, clock, files, resume ? &*resume : nullptr,
                             command.livePort, command.session, command.feedPort, command.title,
                             command.speak, event ? &*event : nullptr, command.runName,
                             command.eventFile);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvelin: %s\n", error.what());
    return console::kFatalExitStatus;
  }
}
