#include "shell/shell.hpp"

#include <utility>
#include <vector>

#include "charset/cp437.hpp"
#include "frame/main_screens.hpp"
#include "help/help.hpp"
#include "journal/journal_name.hpp"
#include "report/report.hpp"
#include "report/write_report.hpp"
#include "run/hundredths.hpp"

namespace korvelin::shell {
namespace {

// The clock value of the run's last timed event: its finish, or else the latest of its start
// and every car's last press, counted from the start so that midnight is no end.
float latestClock(const run::RunModel& run) {
  if (!run.started()) return -1;
  if (run.finished()) return run.finishClock();
  float latest = run.startClock();
  run::Hundredths furthest = 0;
  for (int car = 1; car <= run::kCars; ++car) {
    const std::vector<run::Press>& presses = run.car(car).presses();
    if (presses.empty()) continue;
    const run::Hundredths since = presses.back().sinceStart;
    if (since > furthest) {
      furthest = since;
      latest = presses.back().clock;
    }
  }
  return latest;
}

}  // namespace

Shell::Shell(console::Console& console, system::FileSystem& files, journal::Journal* journal)
    : console_(console), files_(files), journal_(journal), lapTiming_(console, run_) {
  if (journal_ != nullptr) run_.addObserver(*journal_);
}

int Shell::run() {
  startUp();
  mainMenu();
  return 0;
}

int Shell::resume(const journal::JournalRun& run, const std::string& path,
                  std::unique_ptr<system::AppendFile> file) {
  if (resumed_) resumed_(run);
  // The journal already holds the run's events: it follows only what comes after them.
  run_ = run.model;
  unitsChosen_ = true;
  lapTiming_.takeUpRun();
  console_.setColours(15, 0);
  // The clock goes on from the system's time of day, unless that lies behind the run's last
  // event (the system clock set back since): then from that event, so no lap turns negative.
  console_.takeTimeOfDay(latestClock(run_));
  if (journal_ != nullptr) journal_->continueJournal(path, run.tornLastLine, std::move(file));
  // The journal has just written its resumed line; the model marks the laps running now as
  // the reading of that line will.
  run_.resume();
  if (!run_.finished()) lapTiming_.resumeRun();
  mainMenu();
  return 0;
}

int Shell::offerResume(const journal::JournalRun& run, const std::string& path,
                       std::unique_ptr<system::AppendFile> file) {
  // A bare name is in the working directory; any other journal's folder is named, since it
  // may be the state directory's journal of an earlier day.
  const std::size_t slash = path.find_last_of("/\\");
  const std::string place = slash == std::string::npos ? std::string() : path.substr(0, slash);
  if (askResume(journal::journalStartText(path), run.model.largestLapCount(), place)) {
    return resume(run, path, std::move(file));
  }
  // Closed unwritten: the journal stays exactly as it was, for a later --resume or --report.
  file.reset();
  return this->run();
}

bool Shell::askResume(const std::string& startedAt, int laps, const std::string& place) {
  console_.setColours(15, 0);
  const std::string question = "  Resume the interrupted run of " + startedAt + " (" +
                               std::to_string(laps) + (laps == 1 ? " lap" : " laps") + ") (Y/N)";
  for (;;) {
    console_.clearScreen();
    frame::drawHeader(console_);
    if (!place.empty()) {
      constexpr std::string_view kLead = "  The journal is in ";
      constexpr std::size_t kWidth = 79;
      std::string line = std::string(kLead) + place;
      if (line.size() > kWidth) {
        line = std::string(kLead) + "..." + place.substr(place.size() - (kWidth - kLead.size() - 3));
      }
      console_.moveCursor(9, 1);
      console_.printText(line);
    }
    console_.moveCursor(10, 1);
    const std::string answer = console_.inputText(question);
    if (answer.empty()) continue;
    // A slip of the finger must neither throw the run away nor take it up: only Y or N ends it.
    switch (answer[0]) {
      case 'Y':
      case 'y':
        return true;
      case 'N':
      case 'n':
        return false;
      default:
        break;
    }
  }
}

void Shell::useEvent(const event::EventFile& event, const std::string& title) {
  if (event.units) {
    run_.chooseUnits(*event.units);
    unitsChosen_ = true;
  }
  if (event.trackLength) run_.changeTrackLength(*event.trackLength);
  for (int car = 1; car <= run::kCars; ++car) {
    const run::Entry& entry = event.entries[static_cast<std::size_t>(car - 1)];
    const std::string& named = event.cars[static_cast<std::size_t>(car - 1)];
    if (entry.entered()) {
      run_.changeIdentifier(car, event::identifierOf(entry));
    } else if (!named.empty()) {
      run_.changeIdentifier(car, charset::utf8ToCp437(named, run::kIdentifierLength));
    }
  }
  run_.chooseEvent(title, event.entries, event.rules);
}

void Shell::startUp() {
  console_.setColours(15, 0);
  askUnits();
}

void Shell::askUnits() {
  while (!unitsChosen_) {
    console_.clearScreen();
    frame::drawHeader(console_);
    console_.moveCursor(10, 1);
    const std::string answer = console_.inputText("  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH?");
    if (answer.empty()) continue;
    // Only the first character counts: "metres" is as metric as "m".
    switch (answer[0]) {
      case 'M':
      case 'm':
        run_.chooseUnits(run::Units::kMetric);
        unitsChosen_ = true;
        break;
      case 'I':
      case 'i':
        run_.chooseUnits(run::Units::kEnglish);
        unitsChosen_ = true;
        break;
      default:
        break;
    }
  }
}

void Shell::mainMenu() {
  console_.clearScreen();
  frame::drawHeader(console_);
  frame::drawMainMenu(console_);
  for (;;) {
    const std::string keyText = console_.readKey();
    console_.checkEvents();
    if (keyText.empty()) {
      console_.waitForKey();
      continue;
    }
    if (keyText.size() != 1) continue;  // extended keys select nothing
    const int keyCode = static_cast<unsigned char>(keyText[0]);
    switch (keyCode) {
      case '2':
        if (timingEntered_) timingEntered_();
        lapTiming_.runLapTiming();
        break;
      case '7':
        askTrackLength();
        break;
      case '8':
        if (std::string name;
            report::writeReport(console_, files_, run_, &name) && journal_ != nullptr) {
          journal_->reportSaved(name);
        }
        break;
      case 'A':
      case 'a':
        help::showAboutPage(console_);
        break;
      case 'C':
      case 'c':
        help::showContactPage(console_);
        break;
      case 'H':
      case 'h':
        help::showHelpMenu(console_);
        break;
      case 'R':
      case 'r':
        help::showRegisteringPage(console_);
        break;
      case 27:
        confirmQuit();
        console_.clearScreen();
        if (quitConfirmed_) {
          if (journal_ != nullptr) journal_->programQuit();
          return;
        }
        frame::drawHeader(console_);
        frame::drawMainMenu(console_);
        break;
      default:
        break;  // 0, 1, 3 to 6, 9 and every other key: the menu stays as it is
    }
  }
}

void Shell::askTrackLength() {
  console_.moveCursor(10, 4);
  run_.changeTrackLength(console_.inputNumber(run_.setUp().units == run::Units::kEnglish
                                                  ? "Enter track length in miles"
                                                  : "Enter track length in kilometers"));
  console_.clearScreen();
  frame::drawHeader(console_);
  frame::drawMainMenu(console_);
}

void Shell::confirmQuit() {
  console_.moveCursor(10, 1);
  console_.printText("  Has data been saved?", true);
  const std::string answer = console_.inputText("  Really want to quit (Y/N)");
  quitConfirmed_ = answer == "Y" || answer == "y";
}

}  // namespace korvelin::shell
