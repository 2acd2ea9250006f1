// The whole program over a system terminal: the shell, and every way out turned into an exit
// status, with the laps rescued first when the program is ended from outside.
#pragma once

#include <optional>

#include "console/system_terminal.hpp"
#include "shell/command_line.hpp"
#include "system/files.hpp"

namespace korvelin::shell {

/// Runs the program on systemTerminal, showing it through display (systemTerminal itself, or a
/// terminal that wraps it), and returns the exit status: the shell's own, a fatal error's, the
/// platform's for a stop from outside, or console::kFatalExitStatus after an unexpected error. The
/// terminal is restored on every way out. Every file goes through files. Every run is journaled;
/// with resume the program goes on with that journal's run, after asking when the run was offered
/// at a start without options. With livePort korvelin-live runs beside the program on that port,
/// its address on row 2. A new program's runs are of session; a resumed run keeps its journal's.
/// With feedPort korvelin-live also serves the RMonitor feed there (0: on a port the system picks).
/// A title (the event, class or heat) is handed to korvelin-live for its page and feed.
/// With speak korvelin-speak says the race aloud beside the program (speak: what it says, in
/// which voice).
/// With event a new program's runs take the event file's set-up (Shell::useEvent); with
/// runName, the run of its day that they are, their journals name the meeting and the run.
/// korvelin-live is given the event file at eventPath, for the club's day.
int runProgram(console::SystemTerminal& systemTerminal, console::Terminal& display,
               system::Clock& clock, system::FileSystem& files, ResumePoint* resume = nullptr,
               std::optional<int> livePort = std::nullopt, const run::Session& session = {},
               std::optional<int> feedPort = std::nullopt, const std::string& title = {},
               const std::optional<SpeakRequest>& speak = std::nullopt,
               const event::EventFile* event = nullptr, const std::string& runName = {},
               const std::string& eventPath = {});

}  // namespace korvelin::shell
