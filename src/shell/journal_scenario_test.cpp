// The journal as the program writes it during scripted runs: what it holds, when it syncs,
// what the operator sees when it cannot be written, and a run resumed from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "event/event_file.hpp"
#include "journal/journal.hpp"
#include "journal/journal_format.hpp"
#include "journal/journal_reader.hpp"
#include "meeting/day.hpp"
#include "meeting/results.hpp"
#include "report/report.hpp"
#include "run/lap_flags.hpp"
#include "shell/command_line.hpp"
#include "shell/shell.hpp"
#include "support/expected_run.hpp"
#include "support/memory_file_system.hpp"
#include "support/scripted_terminal.hpp"

namespace korvelin::shell {
namespace {

using console::charKey;
using system::FileFailure;
using console::functionKey;

using MemoryDisk = system::MemoryFileSystem;

std::string row(const console::Console& console, int r) {
  std::string text = console.screen().rowText(r);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// One program over the scripted terminal, journaling to a memory disk.
struct Program {
  explicit Program(MemoryDisk& disk, double start = 36000)
      : clock(start), disk(disk), journal(clock, disk, [] { return std::time_t{1800000000}; }) {
    console.setBeforeBlocking([this] {
      console.statusLine().addNotice(journal.beforeBlocking());
    });
  }

  // Runs until the script ends; false when the program ended by itself.
  bool run() {
    try {
      shell.run();
      return false;
    } catch (const console::ScriptEnded&) {
      return true;
    }
  }

  bool resume(const journal::JournalRun& run, const std::string& path) {
    try {
      shell.resume(run, path);
      return false;
    } catch (const console::ScriptEnded&) {
      return true;
    }
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> all;
    for (int r = 1; r <= console::Screen::kRows; ++r) all.push_back(row(console, r));
    return all;
  }

  std::string reportText() const { return report::reportText(shell.runModel()); }

  console::ScriptedClock clock;
  console::ScriptedTerminal terminal{clock};
  console::Console console{terminal, clock};
  MemoryDisk& disk;
  journal::Journal journal;
  Shell shell{console, disk, &journal};
};

// English units, a track of 0.75 miles, two named cars, the timing screen, and F9 at start.
void scriptRunStart(console::ScriptedTerminal& terminal, double start) {
  terminal.line("i").type("7").line("0.75").type("2");
  terminal.type("1").line("Kart 14").type("2").line("Blue 7").type("9");
  terminal.at(start).press(functionKey(9));
}

// Clock and car; a negative car is Delete and that car's key, which withdraws its last press,
// kSplit + car is Insert and that car's key, which splits its last lap, kPit + car is Home and
// that car's key, which marks it into or out of the pit lane, and kPitBack + car is Delete,
// Home and that car's key, which takes its last pit mark back.
using Presses = std::vector<std::pair<double, int>>;
constexpr int kSplit = 10;
constexpr int kPit = 20;
constexpr int kPitBack = 30;

void scriptPresses(console::ScriptedTerminal& terminal, const Presses& presses) {
  using console::extendedKey;
  namespace scan = console::scan;
  for (const auto& [clock, car] : presses) {
    terminal.at(clock);
    if (car < 0) {
      terminal.press(extendedKey(scan::Delete));
    } else if (car > kPitBack) {
      terminal.press(extendedKey(scan::Delete)).press(extendedKey(scan::Home));
    } else if (car > kPit) {
      terminal.press(extendedKey(scan::Home));
    } else if (car > kSplit) {
      terminal.press(extendedKey(scan::Insert));
    }
    terminal.press(functionKey(car < 0 ? -car : car % 10));
  }
}

// The one journal on the disk, read.
std::pair<std::string, journal::JournalRun> onlyJournal(const MemoryDisk& disk) {
  EXPECT_EQ(disk.files.size(), 1u);
  const auto& [path, text] = *disk.files.begin();
  journal::JournalRun run;
  journal::JournalError error;
  EXPECT_TRUE(journal::readJournal(text, &run, &error))
      << error.line << ": " << error.message << "\n"
      << text;
  EXPECT_EQ(run.warning, "");
  return {path, std::move(run)};
}

TEST(JournalScenario, AnEventFilesSetUpGoesThroughTheJournalWhole) {
  // Texts that the journal must quote: a quote, a backslash, UTF-8 and a name longer than any
  // identifier.
  constexpr std::string_view kEvent = R"(title = "Six Hours \"Marsh\" Lane"
session = "6h"
units = "english"
track_length = 0.7
[rules]
minimum_pit_time = 125
mandatory_stops = 6
maximum_stint = "1h"
minimum_drive_time = "1h15min"
pits_closed_first = "30min"
pits_closed_last = "20min"
[[entry]]
car = 2
team = "Les Écuries du Nord \\ Racing"
class = "Pro"
drivers = ["Anaïs", "Ben", "Chloé"]
[[entry]]
car = 7
team = "Solo"
drivers = []
)";
  event::EventFile event;
  event::EventError error;
  ASSERT_TRUE(event::readEventFile(kEvent, &event, &error)) << error.message;
  MemoryDisk disk;
  Program program(disk);
  program.shell.chooseSession(*event.session);
  program.shell.useEvent(event, *event.title);
  // No units question: the event file answered it.
  program.terminal.type("2").type("9");
  program.terminal.at(36005).press(functionKey(9));
  program.terminal.at(36010).press(functionKey(2));
  ASSERT_TRUE(program.run());

  const auto [path, run] = onlyJournal(disk);
  const run::SetUp& setUp = run.model.setUp();
  EXPECT_EQ(setUp.units, run::Units::kEnglish);
  EXPECT_EQ(setUp.trackLength, 0.7f);
  EXPECT_EQ(setUp.session, (run::Session{run::SessionKind::kTimedRace, 21600, 0}));
  EXPECT_EQ(setUp.title, "Six Hours \"Marsh\" Lane");
  EXPECT_EQ(setUp.rules, (run::RaceRules{125, 6, 3600, 4500, 1800, 1200}));
  EXPECT_EQ(setUp.entries, event.entries);
  EXPECT_EQ(setUp.entry(2).team, "Les Écuries du Nord \\ Racing");
  // The identifier screen's name: the team's first twelve characters, as the timing screen
  // then cuts it to eight.
  EXPECT_EQ(setUp.identifier(2), std::string("Les \x90" "cur") + std::string(4, ' '));
  EXPECT_EQ(run.model.car(2).presses().size(), 1u);
  // The event stands between the set-up and the start.
  const std::string& text = disk.files.begin()->second;
  EXPECT_LT(text.find(" setup "), text.find(" title \"Six Hours \\\"Marsh\\\" Lane\""));
  EXPECT_LT(text.find(" rules 125 6 3600 4500 1800 1200\n"), text.find(" entry 2 "));
  EXPECT_LT(text.find(" entry 7 \"Solo\" \"\"\n"), text.find(" start "));
}

TEST(JournalScenario, ARunOfTheDayIsTimedWithItsCarsAndNamedInItsJournal) {
  constexpr std::string_view kDay = R"(meeting = "Marsh Lane club day"
units = "metric"
[[class]]
name = "Senior"
cars = ["50 Ivo", "51 Jo"]
[[class]]
name = "Junior"
numbers = [1, 49]
[[run]]
name = "Junior heat 1"
kind = "heat"
session = "5laps"
classes = ["Junior"]
[[run]]
name = "Senior heat 1"
kind = "heat"
session = "10laps"
classes = ["Senior"]
)";
  MemoryDisk disk;
  disk.files["day.toml"] = std::string(kDay);
  CommandLine command;
  command.eventFile = "day.toml";
  command.runName = "Senior heat 9";
  event::EventFile event;
  std::string error;
  EXPECT_FALSE(loadEvent(disk, &command, &event, &error));
  EXPECT_EQ(error,
            "day.toml: no run of the day is named \"Senior heat 9\"; its runs are \"Junior heat "
            "1\", \"Senior heat 1\"");
  command.runName = "Senior heat 1";
  ASSERT_TRUE(loadEvent(disk, &command, &event, &error)) << error;
  EXPECT_EQ(command.session, (run::Session{run::SessionKind::kLapRace, 0, 10}));
  EXPECT_EQ(command.title, "Marsh Lane club day - Senior heat 1");
  disk.files.erase("day.toml");

  Program program(disk);
  program.journal.nameRun(event.programme->meeting, command.runName);
  program.shell.chooseSession(command.session);
  program.shell.useEvent(event, command.title);
  program.terminal.type("2").type("9");
  program.terminal.at(36005).press(functionKey(9));
  program.terminal.at(36010).press(functionKey(2));
  program.terminal.at(36050).press(functionKey(2));
  ASSERT_TRUE(program.run());

  const auto [path, run] = onlyJournal(disk);
  const std::string& text = disk.files.begin()->second;
  EXPECT_EQ(text.find("# meeting: Marsh Lane club day\n# run: Senior heat 1\n"),
            journal::headerLine().size())
      << text;
  // The meeting finds the run it names, and its cars in their class.
  EXPECT_EQ(meeting::journalRunName(text), "Senior heat 1");
  const meeting::RunResult result =
      meeting::runResult(run.model, *event.programme, *event.programme->run("Senior heat 1"));
  ASSERT_NE(result.of("51 Jo"), nullptr);
  EXPECT_EQ(result.of("51 Jo")->raceClass, "Senior");
  EXPECT_EQ(result.of("51 Jo")->laps, 1);
  ASSERT_NE(result.of("50 Ivo"), nullptr);
  EXPECT_EQ(result.of("50 Ivo")->status, meeting::Status::kAbsent);
  EXPECT_EQ(run.model.setUp().title, "Marsh Lane club day - Senior heat 1");
  EXPECT_FALSE(run.model.setUp().hasEntries());
}

TEST(JournalScenario, HoldsEveryEventAndRebuildsTheRunsReport) {
  MemoryDisk disk;
  Program program(disk);
  scriptRunStart(program.terminal, 36005);
  scriptPresses(program.terminal,
                {{36010, 1}, {36011, 5}, {36072.34, 1}, {36100, 5}, {36101, -5}, {36143.5, 1},
                 {36150, kSplit + 1}});
  program.terminal.at(36200).press(functionKey(10));
  program.terminal.at(36210).type("7").line("1.25");
  program.terminal.type("2").type("3").line("Red 9").type("9");
  program.terminal.at(36220).press(functionKey(10));
  program.terminal.at(36230).press(charKey(27)).line("y");
  ASSERT_FALSE(program.run());

  const auto [path, run] = onlyJournal(disk);
  EXPECT_EQ(path.rfind("korvelin-journal-", 0), 0u) << path;
  EXPECT_EQ(disk.files.begin()->second.rfind("korvelin-journal 4\n", 0), 0u);
  EXPECT_EQ(run.model.car(1).lapCount(), 3) << "the second lap split";
  EXPECT_TRUE(run.model.finished());
  EXPECT_TRUE(run.quitAtEnd);
  EXPECT_EQ(run.model.setUp().trackLength, 1.25f);
  EXPECT_EQ(run.model.setUp().identifier(3), "Red 9       ");
  EXPECT_EQ(run.model.setUp().identifier(1), "Kart 14     ");
  EXPECT_EQ(report::reportText(run.model), program.reportText());
  const std::string& text = disk.files.begin()->second;
  for (const char* line : {"\n10:00:05.00 setup english 0.75 \"Kart 14     \" \"Blue 7      \"",
                           "\n10:01:12.34 press 1 36072.34\n", "\n10:01:41.00 withdraw 5 36100\n",
                           "\n10:02:30.00 split 1 36143.5\n",
                           "\n10:03:20.00 finish 36200\n", "\n10:03:30.00 track 1.25\n",
                           "\n10:03:30.00 name 3 \"Red 9       \"\n", "\n10:03:50.00 quit\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

TEST(JournalScenario, SyncsOncePerWaitHoweverManyPressesItHandled) {
  MemoryDisk disk;
  Program program(disk);
  scriptRunStart(program.terminal, 36005);
  program.terminal.at(36010);
  for (int car = 1; car <= 8; ++car) program.terminal.press(functionKey(car));
  program.terminal.at(36013);
  ASSERT_TRUE(program.run());
  const std::string& text = disk.files.begin()->second;
  std::size_t presses = 0;
  for (std::size_t at = text.find(" press "); at != std::string::npos;
       at = text.find(" press ", at + 1)) {
    ++presses;
  }
  EXPECT_EQ(presses, 8u);
  // One sync asked for the set-up and the start, one for the eight presses; the waits of the
  // seconds that follow have nothing to sync. The journal's thread may do the two as one.
  EXPECT_EQ(program.journal.syncCount(), 2);
  program.journal.sync();
  EXPECT_GE(disk.syncs, 1);
  EXPECT_LE(disk.syncs, 2);
}

TEST(JournalScenario, AFailedWriteStopsTheJournalAndNotTheTiming) {
  MemoryDisk disk;
  disk.appendsBeforeFailure = 2;  // the set-up and the first press
  Program program(disk);
  scriptRunStart(program.terminal, 36005);
  // The notice lasts its time from the failed press on.
  scriptPresses(program.terminal, {{36010, 1}, {36070, 1}, {36080.5, 1}});
  program.terminal.at(36081);
  ASSERT_TRUE(program.run());

  EXPECT_EQ(program.shell.runModel().car(1).lapCount(), 2);
  EXPECT_EQ(row(program.console, 2),
            "Journal stopped: Disk full - the laps stay in memory, key 8 saves them");
  // The timing screen's own rows are untouched by the notice.
  EXPECT_EQ(row(program.console, 3).substr(0, 12), " Lap Kart 14");
  EXPECT_EQ(row(program.console, 4), "  1   1:00.000");
  EXPECT_EQ(row(program.console, 5), "  2   0:10.500");
  const std::string& text = disk.files.begin()->second;
  EXPECT_NE(text.find("press 1 36010\n"), std::string::npos);
  EXPECT_EQ(text.find("press 1 36070"), std::string::npos);
}

// A working directory that takes no file, or takes the name but not a byte (a full disk, a
// quota): the journal goes to the state directory, nothing is left behind, row 2 says where.
TEST(JournalScenario, AWorkingDirectoryThatTakesNoFileSendsTheJournalToTheStateDirectory) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "refusing");
    MemoryDisk disk;
    (full ? disk.fullDirectories : disk.refusingDirectories) = {""};
    Program program(disk);
    scriptRunStart(program.terminal, 36005);
    scriptPresses(program.terminal, {{36010, 2}, {36015, 2}});
    program.terminal.at(36016);
    ASSERT_TRUE(program.run());
    const auto [path, run] = onlyJournal(disk);
    EXPECT_EQ(path.rfind("/state/korvelin-journal-", 0), 0u) << path;
    EXPECT_EQ(row(program.console, 2), "Journal: " + path);
    EXPECT_EQ(run.model.car(2).lapCount(), 1);
    EXPECT_TRUE(program.journal.writing());
    EXPECT_TRUE(disk.heldOpen(path));
  }
}

TEST(JournalScenario, NoPlaceForAJournalLeavesTheTimingAsItIs) {
  MemoryDisk disk;
  disk.refusingDirectories = {"", "/state"};
  Program program(disk);
  scriptRunStart(program.terminal, 36005);
  scriptPresses(program.terminal, {{36010, 3}, {36015.5, 3}});
  program.terminal.at(36016);
  ASSERT_TRUE(program.run());
  EXPECT_TRUE(disk.files.empty());
  EXPECT_FALSE(program.journal.writing());
  EXPECT_EQ(row(program.console, 2),
            "Journal not created: Path/File access error - the laps stay in memory");
  EXPECT_EQ(program.shell.runModel().car(3).lapCount(), 1);
  EXPECT_EQ(row(program.console, 4).substr(35), "  1   0:05.500");
}

// A run ended at a press (the program killed) and resumed shows and reports exactly what the
// same run without the outage shows and reports: a full column, a car with a few laps, one
// with only its first press, and the clock passing midnight.
class ResumedRun : public ::testing::TestWithParam<bool> {};

TEST_P(ResumedRun, IsTheRunWithoutTheOutage) {
  // GetParam(): F10 ends the run after the last press, and the report is compared.
  const bool finish = GetParam();
  Presses before;
  for (int lap = 0; lap <= 11; ++lap) before.push_back({86310 + lap * 8.25, 1});
  before.push_back({86312, 2});
  before.push_back({86340.5, 2});
  before.push_back({86341, -2});
  before.push_back({86342, 2});
  before.push_back({86345, 7});
  before.push_back({86360, kSplit + 1});
  std::sort(before.begin(), before.end());
  // Car 2's lap across the outage is split after it, and so is car 1's last before midnight.
  const Presses after = {{86420.75, 2}, {86421.5, kSplit + 2}, {86425, 1}, {86426, -1},
                         {86431.5, 6},  {86435, 7},            {86440, 1}, {86442, kSplit + 1}};
  const double end = 86460.3;
  auto scriptEnd = [&](console::ScriptedTerminal& terminal) {
    scriptPresses(terminal, after);
    if (finish) terminal.at(end).press(functionKey(10));
    terminal.at(end + 0.5);
  };

  MemoryDisk whole;
  Program uninterrupted(whole, 86300);
  scriptRunStart(uninterrupted.terminal, 86305);
  scriptPresses(uninterrupted.terminal, before);
  scriptEnd(uninterrupted.terminal);
  ASSERT_TRUE(uninterrupted.run());

  MemoryDisk disk;
  {
    Program killed(disk, 86300);
    scriptRunStart(killed.terminal, 86305);
    scriptPresses(killed.terminal, before);
    ASSERT_TRUE(killed.run());
  }
  // The kill fell in the middle of a write, which left a line that would read as a press of
  // car 3 had the restart simply appended to it.
  disk.files.begin()->second += "23:59:59.99 press 3 8";
  const std::string path = disk.files.begin()->first;
  journal::JournalRun run;
  journal::JournalError error;
  ASSERT_TRUE(journal::readJournal(disk.files.begin()->second, &run, &error)) << error.message;
  EXPECT_NE(run.warning, "");
  EXPECT_FALSE(run.model.finished());
  EXPECT_TRUE(run.tornLastLine);
  Program resumed(disk, 86405);
  scriptEnd(resumed.terminal);
  ASSERT_TRUE(resumed.resume(run, path));

  EXPECT_EQ(resumed.rows(), uninterrupted.rows());
  for (int key = 1; key <= 10; ++key) {
    EXPECT_EQ(resumed.console.isArmed(key), uninterrupted.console.isArmed(key)) << "F" << key;
  }
  EXPECT_EQ(resumed.reportText(), uninterrupted.reportText());
  if (!finish) {
    EXPECT_EQ(resumed.console.screen().keyLabel(9), "");
  }

  // The journal went on with the same run, and reads back as the uninterrupted one's.
  const auto [samePath, carriedOn] = onlyJournal(disk);
  EXPECT_EQ(samePath, path);
  EXPECT_NE(disk.files.begin()->second.find(" press 3 8\n00:00:05.00 torn\n00:00:05.00 resumed\n"),
            std::string::npos)
      << disk.files.begin()->second;
  const auto [wholePath, wholeRun] = onlyJournal(whole);
  EXPECT_EQ(report::reportText(carriedOn.model), report::reportText(wholeRun.model));

  // Car 7's lap ran through the outage; car 2's did too, and was split after it. The program
  // that went on marks them as its journal read back does; without the outage, nothing does.
  using run::LapFlag;
  for (const run::RunModel* model : {&resumed.shell.runModel(), &carriedOn.model}) {
    EXPECT_EQ(run::lapFlags(model->car(7)), std::vector<LapFlag>{LapFlag::kResumed});
    EXPECT_EQ(run::lapFlags(model->car(2)),
              (std::vector<LapFlag>{LapFlag::kNone, LapFlag::kSplit, LapFlag::kSplit}));
    EXPECT_TRUE(model->car(2).lap(3).spansResume);
  }
  EXPECT_EQ(run::lapFlags(wholeRun.model.car(7)), std::vector<LapFlag>{LapFlag::kNone});
}

// Pit stops marked at the keyboard are journaled and come back with a resume: a car that stood
// in the pit lane through the outage still shows its pit timer counting from its entry, and
// the program that went on shows and marks exactly what the run without the outage does.
class ResumedPitStops : public ::testing::TestWithParam<bool> {};

TEST_P(ResumedPitStops, AreThoseOfTheRunWithoutTheOutage) {
  const bool finish = GetParam();
  // Car 1 stops and crosses the line in the pit lane; car 2's entry is taken back; car 3 is
  // in the pit lane across the outage; car 5's exit is taken back, so it stays in.
  const Presses before = {{36010, 1},           {36011, 2},           {36012, 3},
                          {36013, 5},           {36070, 1},           {36071, 2},
                          {36072, 3},           {36073, 5},           {36090, kPit + 1},
                          {36095, kPit + 3},    {36096, kPit + 2},    {36097, kPitBack + 2},
                          {36100, kPit + 5},    {36120, 1},           {36125, kPit + 5},
                          {36128, kPit + 1},    {36130, kPitBack + 5}};
  const Presses after = {{36180, 1}, {36185, 2}, {36190, kPit + 3}, {36200, 3}, {36210, 5}};
  const double end = 36230.4;
  auto scriptEnd = [&](console::ScriptedTerminal& terminal) {
    scriptPresses(terminal, after);
    if (finish) terminal.at(end).press(functionKey(10));
    terminal.at(end + 0.5);
  };

  MemoryDisk whole;
  Program uninterrupted(whole);
  scriptRunStart(uninterrupted.terminal, 36005);
  scriptPresses(uninterrupted.terminal, before);
  scriptEnd(uninterrupted.terminal);
  ASSERT_TRUE(uninterrupted.run());

  MemoryDisk disk;
  {
    Program killed(disk);
    scriptRunStart(killed.terminal, 36005);
    scriptPresses(killed.terminal, before);
    killed.terminal.at(36135);
    ASSERT_TRUE(killed.run());
    // Car 3 in the pit lane since 36095, car 5 since 36100, on their running-lap rows.
    // As the last refresh before the kill, at 10:02:14, showed them: car 3 in the pit lane
    // since 36095, car 5 since 36100, each on its running-lap row, and car 2 on the track.
    EXPECT_EQ(row(killed.console, 5).substr(40, 8), "PIT 0:39");
    EXPECT_EQ(row(killed.console, 15).substr(5, 8), "PIT 0:34");
    EXPECT_EQ(row(killed.console, 5).substr(22, 9), " 1:03.000");
  }
  const std::string path = disk.files.begin()->first;
  const std::string text = disk.files.begin()->second;
  for (const char* line : {"\n10:01:30.00 pit-in 1 36090\n", "\n10:01:36.00 pit-in 2 36096\n",
                           "\n10:01:37.00 pit-withdraw 2 36096\n", "\n10:02:05.00 pit-out 5 36125\n",
                           "\n10:02:08.00 pit-out 1 36128\n",
                           "\n10:02:10.00 pit-withdraw 5 36125\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  journal::JournalRun run;
  journal::JournalError error;
  ASSERT_TRUE(journal::readJournal(text, &run, &error)) << error.message;
  EXPECT_TRUE(run.model.car(3).inPit());
  EXPECT_TRUE(run.model.car(5).inPit());
  EXPECT_FALSE(run.model.car(1).inPit());
  EXPECT_TRUE(run.model.car(2).pitMarks().empty());

  Program resumed(disk, 36175);
  scriptEnd(resumed.terminal);
  ASSERT_TRUE(resumed.resume(run, path));
  EXPECT_EQ(resumed.rows(), uninterrupted.rows());
  // Car 5 is still in the pit lane, on the row below its second lap.
  if (!finish) {
    EXPECT_EQ(row(resumed.console, 16).substr(5, 8), "PIT 2:10");
  }

  const auto [samePath, carriedOn] = onlyJournal(disk);
  const auto [wholePath, wholeRun] = onlyJournal(whole);
  // The laps across the outage are marked resumed, which says more of them than the stop;
  // without the outage they are pit laps, but for car 2's, whose entry was taken back.
  using run::LapFlag;
  for (const run::RunModel* model : {&resumed.shell.runModel(), &carriedOn.model}) {
    expected::expectSameCars(*model, wholeRun.model);
    EXPECT_EQ(run::lapFlags(model->car(1)),
              (std::vector<LapFlag>{LapFlag::kNone, LapFlag::kPit, LapFlag::kResumed}));
    for (int car : {2, 3, 5}) {
      EXPECT_EQ(run::lapFlags(model->car(car)),
                (std::vector<LapFlag>{LapFlag::kNone, LapFlag::kResumed}));
    }
  }
  const run::RunModel& timedThrough = uninterrupted.shell.runModel();
  EXPECT_EQ(run::lapFlags(timedThrough.car(1)),
            (std::vector<LapFlag>{LapFlag::kNone, LapFlag::kPit, LapFlag::kPit}));
  EXPECT_EQ(run::lapFlags(timedThrough.car(2)), (std::vector<LapFlag>{LapFlag::kNone, LapFlag::kNone}));
  for (int car : {3, 5}) {
    EXPECT_EQ(run::lapFlags(timedThrough.car(car)),
              (std::vector<LapFlag>{LapFlag::kNone, LapFlag::kPit}));
  }
}

INSTANTIATE_TEST_SUITE_P(FinishedOrNot, ResumedPitStops, ::testing::Bool());

// An F10 pressed by accident in the middle of a race and taken back with F7 on the timing
// screen shown again: the run is the one without the F10, less the presses made while timing
// stood stopped, and the track length set meanwhile stays.
const Presses kBeforeTheStop = {{36010, 1}, {36012, 2}, {36070, 1}, {36075, 2}};
const Presses kAfterTheStop = {{36130, 1}, {36140, 2}, {36150, 3}, {36190, 1}, {36200, 3}};

// The race timed through, its track length set after it.
void scriptWholeRace(console::ScriptedTerminal& terminal) {
  scriptRunStart(terminal, 36005);
  scriptPresses(terminal, kBeforeTheStop);
  scriptPresses(terminal, kAfterTheStop);
  terminal.at(36210).press(functionKey(10));
  terminal.at(36215).type("7").line("0.8");
  terminal.at(36230).press(charKey(27)).line("y");
}

// From the main menu after the F10: car keys and a track length, the timing screen again with
// a car key pressed on it, F7 there, and the rest of the race.
void scriptTheRestAfterTheStop(console::ScriptedTerminal& terminal) {
  terminal.at(36090).press(functionKey(3));  // an ordinary keystroke at the main menu
  terminal.at(36095).type("7").line("0.8");
  terminal.at(36100).type("2").type("9");
  terminal.at(36105).press(functionKey(4));  // waits for the main menu's next read
  terminal.at(36110).press(functionKey(7));
  scriptPresses(terminal, kAfterTheStop);
  terminal.at(36210).press(functionKey(10));
  terminal.at(36230).press(charKey(27)).line("y");
}

TEST(StopTakenBack, IsTheRunWithoutTheF10) {
  MemoryDisk whole;
  Program uninterrupted(whole);
  scriptWholeRace(uninterrupted.terminal);
  ASSERT_FALSE(uninterrupted.run());

  MemoryDisk disk;
  Program stopped(disk);
  scriptRunStart(stopped.terminal, 36005);
  scriptPresses(stopped.terminal, kBeforeTheStop);
  stopped.terminal.at(36080).press(functionKey(10));
  scriptTheRestAfterTheStop(stopped.terminal);
  ASSERT_FALSE(stopped.run());

  EXPECT_EQ(stopped.reportText(), uninterrupted.reportText());
  EXPECT_EQ(stopped.shell.runModel().setUp().trackLength, 0.8f);
  const auto [path, read] = onlyJournal(disk);
  const std::string& text = disk.files.begin()->second;
  EXPECT_NE(text.find("\n10:01:20.00 finish 36080\n10:01:35.00 track 0.8\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n10:01:50.00 reopen 36080\n10:02:10.00 press 1 36130\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(report::reportText(read.model), uninterrupted.reportText());
  expected::expectSameCars(read.model, uninterrupted.shell.runModel());
  EXPECT_TRUE(read.model.car(4).presses().empty());
  EXPECT_EQ(read.model.finishClock(), 36210);

  // The laps across the stop are marked, live and read back; the run without it marks none.
  using run::LapFlag;
  for (const run::RunModel* model : {&stopped.shell.runModel(), &read.model}) {
    EXPECT_EQ(run::lapFlags(model->car(1)),
              (std::vector<LapFlag>{LapFlag::kNone, LapFlag::kStopped, LapFlag::kNone}));
    EXPECT_EQ(run::lapFlags(model->car(2)),
              (std::vector<LapFlag>{LapFlag::kNone, LapFlag::kStopped}));
    EXPECT_EQ(run::lapFlags(model->car(3)), std::vector<LapFlag>{LapFlag::kNone});
  }
  EXPECT_EQ(run::lapFlags(uninterrupted.shell.runModel().car(1)),
            (std::vector<LapFlag>(3, LapFlag::kNone)));
}

// The program ended after the F10 without its quit question: resumed, it opens the main menu,
// and F7 on the timing screen takes the finish back as before.
TEST(StopTakenBack, AfterAResumeOfAJournalThatEndsWithTheF10) {
  MemoryDisk whole;
  Program uninterrupted(whole);
  scriptWholeRace(uninterrupted.terminal);
  ASSERT_FALSE(uninterrupted.run());

  MemoryDisk disk;
  {
    Program killed(disk);
    scriptRunStart(killed.terminal, 36005);
    scriptPresses(killed.terminal, kBeforeTheStop);
    killed.terminal.at(36080).press(functionKey(10)).at(36085);
    ASSERT_TRUE(killed.run());
  }
  const auto [path, run] = onlyJournal(disk);
  ASSERT_TRUE(run.model.finished());
  ASSERT_FALSE(run.quitAtEnd);
  Program resumed(disk, 36088);
  scriptTheRestAfterTheStop(resumed.terminal);
  ASSERT_FALSE(resumed.resume(run, path));

  EXPECT_EQ(resumed.reportText(), uninterrupted.reportText());
  const auto [samePath, read] = onlyJournal(disk);
  EXPECT_EQ(samePath, path);
  EXPECT_EQ(report::reportText(read.model), uninterrupted.reportText());
  expected::expectSameCars(read.model, uninterrupted.shell.runModel());
  // The laps across the stop ran through the outage as well, which marks them first.
  EXPECT_EQ(run::lapFlags(read.model.car(1)),
            (std::vector<run::LapFlag>{run::LapFlag::kNone, run::LapFlag::kResumed,
                                       run::LapFlag::kNone}));
  EXPECT_TRUE(read.model.car(1).lap(2).spansStop);
}

// Columns left exactly full by a withdrawal (nine laps above, ten below) stand scrolled when
// the run is taken up again: the running lap on the group's last row, never on the heading of
// the group below.
TEST(ResumedRunWithFullColumns, StandsAsTheScrollLeftThem) {
  Presses presses;
  for (int lap = 0; lap <= 10; ++lap) presses.push_back({36010 + lap * 7.5, 4});
  presses.push_back({36095, -4});
  for (int lap = 0; lap <= 11; ++lap) presses.push_back({36012 + lap * 7.25, 8});
  presses.push_back({36100, -8});
  std::sort(presses.begin(), presses.end());

  MemoryDisk disk;
  {
    Program killed(disk);
    scriptRunStart(killed.terminal, 36005);
    scriptPresses(killed.terminal, presses);
    ASSERT_TRUE(killed.run());
  }
  const auto [path, run] = onlyJournal(disk);
  ASSERT_EQ(run.model.car(4).lapCount(), 9);
  ASSERT_EQ(run.model.car(8).lapCount(), 10);
  Program resumed(disk, 36200);
  resumed.terminal.at(36200.5);
  ASSERT_TRUE(resumed.resume(run, path));

  const console::Screen& screen = resumed.console.screen();
  EXPECT_EQ(row(resumed.console, 13).substr(0, 5), " Lap ");
  EXPECT_EQ(screen.rowText(13).substr(53, 12), "Lap " + std::string(8, '\0'));
  // Car 4: laps 9 down to 2 above its running lap; car 8: laps 10 down to 2.
  EXPECT_EQ(screen.rowText(11).substr(53, 15), "  9   0:07.500 ");
  EXPECT_EQ(screen.rowText(4).substr(53, 15), "  2   0:07.500 ");
  EXPECT_EQ(screen.rowText(12).substr(53, 14), "      2:02.000");
  EXPECT_EQ(screen.rowText(22).substr(53, 15), " 10   0:07.250 ");
  EXPECT_EQ(screen.rowText(14).substr(53, 15), "  2   0:07.250 ");
  EXPECT_EQ(screen.rowText(23).substr(53, 14), "      1:55.000");
}

// A start without options over a disk that holds the journal of an interrupted run.
class StartUpQuestion : public ::testing::Test {
 protected:
  static constexpr const char* kName = "korvelin-journal-20261224-100000.txt";

  StartUpQuestion() {
    // A run of 14 laps of car 1 and three of car 6, killed while it went on.
    MemoryDisk killedDisk;
    Program killed(killedDisk);
    scriptRunStart(killed.terminal, 36005);
    Presses presses;
    for (int lap = 0; lap <= 14; ++lap) presses.push_back({36010 + lap * 30.5, 1});
    for (int lap = 0; lap <= 3; ++lap) presses.push_back({36020 + lap * 61.25, 6});
    std::sort(presses.begin(), presses.end());
    scriptPresses(killed.terminal, presses);
    EXPECT_TRUE(killed.run());
    EXPECT_EQ(killedDisk.files.size(), 1u);
    if (!killedDisk.files.empty()) journal_ = killedDisk.files.begin()->second;
    disk_.files[kName] = journal_;
  }

  // The program started without options at clock, as main starts it: an interrupted run is
  // offered first.
  bool start(Program& program) {
    ResumePoint point;
    try {
      if (!findInterruptedRun(disk_, &point)) {
        program.shell.run();
      } else {
        program.shell.offerResume(point.run, point.path, std::move(point.file));
      }
      return false;
    } catch (const console::ScriptEnded&) {
      return true;
    }
  }

  MemoryDisk disk_;
  std::string journal_;
};

TEST_F(StartUpQuestion, YGoesOnWithTheRunAsResumeDoes) {
  {
    Program asking(disk_, 36500);
    asking.terminal.at(36500.5);
    ASSERT_TRUE(start(asking));
    EXPECT_EQ(asking.rows()[9],
              "  Resume the interrupted run of 24.12.2026 10:00:00 (14 laps) (Y/N)?");
    EXPECT_EQ(disk_.files[kName], journal_) << "nothing written while it asks";
  }

  // "x" asks again; "yes" goes on, as --resume would have.
  Program asked(disk_, 36500);
  asked.terminal.line("x").at(36501).line("yes").at(36505);
  ASSERT_TRUE(start(asked));
  MemoryDisk same;
  same.files[kName] = journal_;
  Program resumed(same, 36501);
  resumed.terminal.at(36505);
  journal::JournalRun run;
  journal::JournalError error;
  ASSERT_TRUE(journal::readJournal(journal_, &run, &error)) << error.message;
  ASSERT_TRUE(resumed.resume(run, kName));
  EXPECT_EQ(asked.rows(), resumed.rows());
  EXPECT_EQ(asked.shell.runModel().car(1).lapCount(), 14);
  EXPECT_TRUE(disk_.heldOpen(kName));
  EXPECT_EQ(disk_.files[kName], same.files[kName]) << "the journal goes on in the same file";
  EXPECT_EQ(disk_.files.size(), 1u);
}

// A journal that takes no more bytes, on a read-only medium or a disk still full: the run
// goes on in a continuation that holds all of it, which is what a later start offers and
// --resume takes, and the old journal is never offered again.
TEST_F(StartUpQuestion, AJournalThatTakesNoMoreGoesOnInAContinuationThatHoldsTheRun) {
  const std::string continuation = std::string("/state/") + kName;
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "full");
    disk_ = MemoryDisk();
    disk_.files[kName] = journal_;
    if (readOnly) {
      disk_.readOnlyFiles = {kName};
      disk_.refusingDirectories = {""};
    } else {
      disk_.fullDirectories = {""};
    }
    {
      Program asked(disk_, 36500);
      asked.terminal.line("y").at(36510).press(functionKey(1)).at(36511);
      ASSERT_TRUE(start(asked));
      EXPECT_EQ(row(asked.console, 2), "Journal continued in " + continuation);
      EXPECT_EQ(asked.shell.runModel().car(1).lapCount(), 15);
      EXPECT_EQ(disk_.files[kName], journal_);
      ASSERT_EQ(disk_.files.count(continuation), 1u);
      const std::string& text = disk_.files[continuation];
      EXPECT_EQ(text.rfind(journal_, 0), 0u) << text;
      journal::JournalRun run;
      journal::JournalError error;
      ASSERT_TRUE(journal::readJournal(text, &run, &error)) << error.message << "\n" << text;
      EXPECT_EQ(report::reportText(run.model), asked.reportText());
      EXPECT_EQ(run::lapFlags(run.model.car(1)).back(), run::LapFlag::kResumed);
    }
    // The next start offers the run of 15 laps, in the continuation; so does --resume, also
    // when the old journal is named.
    Program again(disk_, 36600);
    again.terminal.at(36600.5);
    ASSERT_TRUE(start(again));
    EXPECT_EQ(again.rows()[9],
              "  Resume the interrupted run of 24.12.2026 10:00:00 (15 laps) (Y/N)?");
    for (const std::string named : {"", kName}) {
      ResumePoint point;
      std::string error;
      ASSERT_TRUE(findResumePoint(disk_, named, &point, &error)) << error;
      EXPECT_EQ(point.path, continuation);
      EXPECT_EQ(point.run.model.car(1).lapCount(), 15);
    }
  }
}

TEST_F(StartUpQuestion, NStartsAsAlwaysAndLeavesTheJournalAsItWas) {
  Program asked(disk_, 36500);
  asked.terminal.line("n").at(36501);
  ASSERT_TRUE(start(asked));
  EXPECT_EQ(asked.rows()[9], "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??");
  EXPECT_EQ(disk_.files[kName], journal_);
  EXPECT_FALSE(disk_.heldOpen(kName));

  // The new run gets a journal of its own; the interrupted one stays for --resume.
  Program fresh(disk_, 36600);
  fresh.terminal.line("n");
  scriptRunStart(fresh.terminal, 36610);
  fresh.terminal.at(36620);
  ASSERT_TRUE(start(fresh));
  EXPECT_EQ(disk_.files.size(), 2u);
  EXPECT_EQ(disk_.files[kName], journal_);
  EXPECT_EQ(fresh.shell.runModel().car(1).lapCount(), 0);
}

TEST_F(StartUpQuestion, NoQuestionWithoutAnInterruptedRun) {
  for (const bool locked : {false, true}) {
    disk_.files[kName] = locked ? journal_ : journal_ + "10:30:00.00 quit\n";
    if (locked) disk_.lockedByOthers = {kName};
    Program program(disk_, 36500);
    program.terminal.at(36500.5);
    ASSERT_TRUE(start(program));
    EXPECT_EQ(program.rows()[9], "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??") << locked;
  }
}

INSTANTIATE_TEST_SUITE_P(Running, ResumedRun, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Finished, ResumedRun, ::testing::Values(true));

}  // namespace
}  // namespace korvelin::shell
