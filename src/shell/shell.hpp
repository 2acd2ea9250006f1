// The program's main line: start-up, the units question, the main menu and its dispatch,
// the track length and the quit question.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "console/console.hpp"
#include "event/event_file.hpp"
#include "journal/journal.hpp"
#include "journal/journal_reader.hpp"
#include "run/run.hpp"
#include "system/files.hpp"
#include "timing/lap_timing.hpp"

namespace korvelin::shell {

/// The program over one console; its state lives as long as the program.
class Shell {
 public:
  /// The program over console, its reports saved through files; with a journal, every run
  /// is journaled there: it observes the program's run model.
  Shell(console::Console& console, system::FileSystem& files, journal::Journal* journal = nullptr);

  /// Start-up and the main menu until the quit question is answered yes; returns the exit
  /// status (0).
  int run();

  /// Goes on with the run of a journal read after a restart: its units and track length
  /// without the units question, the timing screen with the run going on (or the main menu
  /// when the run had ended), then the main menu until the quit question; the journal at path
  /// takes the further events, through file when it is open already. Returns the exit
  /// status (0).
  int resume(const journal::JournalRun& run, const std::string& path,
             std::unique_ptr<system::AppendFile> file = nullptr);

  /// At a start without options, before the units question: offers to go on with the run of
  /// a journal whose program ended without its quit question, the run started at startedAt
  /// ("24.12.2026 10:00:00") with laps laps of its leading car; a journal outside the working
  /// directory has its folder (place) named on the line above the question. Asks until the
  /// answer starts with Y or N; true for Y.
  bool askResume(const std::string& startedAt, int laps, const std::string& place = {});

  /// A start without options that found the interrupted run of the journal at path, held
  /// open in file: asks askResume's question with the journal's date and time and its
  /// leading car's laps; Y goes on as resume does, N lets the journal go as it was and starts
  /// as run does. Returns the exit status (0).
  int offerResume(const journal::JournalRun& run, const std::string& path,
                  std::unique_ptr<system::AppendFile> file);

  /// The session of the runs to come (before run()); resume() takes the journal's.
  void chooseSession(const run::Session& session) { run_.chooseSession(session); }

  /// The event file's set-up for the runs to come (before run()): its units, which the units
  /// question then does not ask, its track length, each entry's team as the car's identifier
  /// (the identifier screen's first characters of it), or else the car the day's run names,
  /// the title, entries and rules.
  void useEvent(const event::EventFile& event, const std::string& title);

  /// Calls entered each time main-menu key 2 enters the timing screen, before it is drawn.
  void onTimingScreen(std::function<void()> entered) { timingEntered_ = std::move(entered); }
  /// Calls resumed with the journal's run as resume() takes it up, before its first screen.
  void onResume(std::function<void(const journal::JournalRun&)> resumed) {
    resumed_ = std::move(resumed);
  }

  void startUp();
  void askUnits();
  void mainMenu();
  void askTrackLength();
  void confirmQuit();

  /// The program's run: its set-up and the latest run's laps.
  const run::RunModel& runModel() const { return run_; }
  /// The program's run model, for a view that observes it (it changes it in no way).
  run::RunModel& runModelToObserve() { return run_; }
  /// Whether the quit question was answered yes.
  bool quitConfirmed() const { return quitConfirmed_; }

 private:
  console::Console& console_;
  system::FileSystem& files_;
  journal::Journal* journal_;
  run::RunModel run_;
  timing::LapTiming lapTiming_;
  std::function<void()> timingEntered_;
  std::function<void(const journal::JournalRun&)> resumed_;
  bool unitsChosen_ = false;
  bool quitConfirmed_ = false;
};

}  // namespace korvelin::shell
