#include "shell/program.hpp"

#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "journal/journal.hpp"
#include "report/rescue.hpp"
#include "shell/decisions_notice.hpp"
#include "shell/live_link.hpp"
#include "shell/race_line.hpp"
#include "shell/speak_link.hpp"
#include "shell/shell.hpp"

namespace korvelin::shell {
namespace {

constexpr double kLiveCheckSeconds = 0.5;

// Before the program goes down for any reason but its own quit question, the current run is
// written to a new file in the working directory, or in the state directory when the working
// directory takes none.
void rescueLaps(const Shell& shell, system::FileSystem& files, console::SystemTerminal& terminal) {
  std::string path;
  std::string error;
  const bool written =
      report::writeRescueReport(files, shell.runModel(), std::time(nullptr), &path, &error);
  terminal.restore();
  if (!written) {
    std::fprintf(stderr, "korvelin: the laps could not be rescued: %s\n", error.c_str());
  } else if (!path.empty()) {
    std::fprintf(stderr, "korvelin: the laps of the run were saved to %s\n", path.c_str());
  }
}

}  // namespace

int runProgram(console::SystemTerminal& systemTerminal, console::Terminal& display,
               system::Clock& clock, system::FileSystem& files, ResumePoint* resume,
               std::optional<int> livePort, const run::Session& session,
               std::optional<int> feedPort, const std::string& title,
               const std::optional<SpeakRequest>& speak, const event::EventFile* event,
               const std::string& runName, const std::string& eventPath) {
  console::Console console(display, clock);
  journal::Journal journal(clock, files);
  if (event != nullptr && event->programme && !runName.empty()) {
    journal.nameRun(event->programme->meeting, runName);
  }
  std::unique_ptr<LiveLink> live =
      livePort ? LiveLink::start(*livePort, feedPort, title, eventPath) : nullptr;
  std::unique_ptr<SpeakLink> speaker = speak ? SpeakLink::start(*speak) : nullptr;
  Shell shell(console, files, &journal);
  shell.chooseSession(session);
  if (event != nullptr) shell.useEvent(*event, title);
  // A resumed run that had the live page gets it back on the same ports, so that the phones
  // that followed it find it again; ports given on the command line go first.
  shell.onResume([&live, &console, &title](const journal::JournalRun& run) {
    if (live || !run.livePort) return;
    live = LiveLink::start(*run.livePort, run.feedPort, title);
    console.setWaitLimit(kLiveCheckSeconds);
  });
  // From the timing screen's entry to the next start key, the page shows the coming session;
  // a run still going on the screen is shown as it is.
  bool coming = false;
  shell.onTimingScreen([&shell, &coming] {
    const run::RunModel& run = shell.runModel();
    coming = !run.started() || run.finished();
  });
  std::string portsJournaled;  // the journal that has the live line of this program
  // A plain practice keeps its row 2 empty; with the live page the row is in use anyway and
  // also shows the best lap.
  RaceLine race(console, shell.runModelToObserve(), live != nullptr || speaker != nullptr);
  // One sync per pass of the wait, after the screen has been sent: the operator never waits
  // for the disk, and a flood of presses costs one sync, not one each. The status line is
  // brought up to date at the same moment: the journal's notice, the race, the live page,
  // which is told what to show.
  // Race control's decisions reach row 2 at the next wait after they are made.
  DecisionsNotice decided(files);
  console.setBeforeBlocking([&] {
    console.statusLine().addNotice(journal.beforeBlocking());
    decided.update(journal.path(), console.statusLine());
    race.update();
    if (speaker) {
      if (!journal.path().empty()) speaker->follow(journal.path());
      if (!live) speaker->update(console.statusLine(), std::string());
    }
    if (!live) return;
    const run::RunModel& run = shell.runModel();
    if (coming && run.started() && !run.finished()) coming = false;
    if (coming) {
      live->showComing(run.setUp());
    } else if (!journal.path().empty()) {
      live->follow(journal.path());
    }
    if (journal.writing() && portsJournaled != journal.path()) {
      if (const std::optional<LivePorts> ports = live->ports()) {
        journal.liveServed(ports->page, ports->feed);
        portsJournaled = journal.path();
      }
    }
    live->update(console.statusLine());
    if (speaker) speaker->update(console.statusLine(), live->status());
  });
  // The live line follows the server within a second also where the program waits for a key.
  if (live || speaker) console.setWaitLimit(kLiveCheckSeconds);
  try {
    int status = 0;
    if (resume == nullptr) {
      status = shell.run();
    } else if (resume->offered) {
      status = shell.offerResume(resume->run, resume->path, std::move(resume->file));
    } else {
      status = shell.resume(resume->run, resume->path, std::move(resume->file));
    }
    systemTerminal.restore();
    return status;
  } catch (const console::ProgramExit& exit) {
    systemTerminal.restore();
    return exit.status;
  } catch (const console::StopRequested&) {
    // Told to end from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT, or the terminal closed).
    rescueLaps(shell, files, systemTerminal);
    return systemTerminal.stopExitStatus();
  } catch (const std::exception& error) {
    rescueLaps(shell, files, systemTerminal);
    std::fprintf(stderr, "korvelin: %s\n", error.what());
    return console::kFatalExitStatus;
  } catch (...) {
    rescueLaps(shell, files, systemTerminal);
    std::fputs("korvelin: unexpected error\n", stderr);
    return console::kFatalExitStatus;
  }
}

}  // namespace korvelin::shell
