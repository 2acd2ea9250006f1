// A club's day through the real program: a run of the event file's day timed with --run, and
// the day read back with --meeting from a folder of journals, as text and as its sheet.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/command.hpp"
#include "e2e/session_steps.hpp"
#include "support/journalled_day.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A new empty directory for a test's files, kept when the test fails.
std::string freshDirectory() {
  std::string pattern = (fs::temp_directory_path() / "korvelin-meeting-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

CommandResult korvelin(const std::vector<std::string>& arguments, const std::string& directory) {
  std::vector<std::string> argv = {KORVELIN_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runCommand(argv, directory);
}

// Three Juniors, two heats of two laps, the second on the first's top three inverted, and a
// final by points.
constexpr const char* kDay = R"(meeting = "Marsh Lane club day"

[[class]]
name = "Junior"
cars = ["1 Amy", "2 Ben", "3 Cal"]

[[run]]
name = "Junior heat 1"
kind = "heat"
session = "2laps"
classes = ["Junior"]

[[run]]
name = "Junior heat 2"
kind = "heat"
session = "2laps"
classes = ["Junior"]
grid = { rule = "inverted-top", count = 3, runs = ["Junior heat 1"] }

[[run]]
name = "Junior final"
kind = "final"
session = "2laps"
classes = ["Junior"]
grid = { rule = "points" }

[points]
table = [10, 8, 6]
)";

run::Session twoLaps() { return {run::SessionKind::kLapRace, 0, 2}; }

// The journals of the two heats as the timer writes them, in a folder of their own with the
// event file and a journal of a run the day does not hold.
std::string heatsFolder() {
  testing::JournalledDay day;
  // Heat 1: Cal 79.02, Amy 81.00, Ben 83.01. Heat 2: Ben 79.01, Amy 81.00, Cal 83.02.
  day.time("heat1.txt", "Junior heat 1", twoLaps(),
           {{"1 Amy", {40, 40}}, {"2 Ben", {41, 41}}, {"3 Cal", {39, 39}}});
  day.time("heat2.txt", "Junior heat 2", twoLaps(),
           {{"1 Amy", {40, 40}}, {"2 Ben", {39, 39}}, {"3 Cal", {41, 41}}});
  day.time("stray.txt", "Senior heat 1", twoLaps(), {{"50 Ivo", {40, 40}}});
  const std::string folder = freshDirectory();
  for (const auto& [path, text] : day.files.files) {
    writeFile(fs::path(folder) / fs::path(path).filename(), text);
  }
  writeFile(fs::path(folder) / "day.toml", kDay);
  return folder;
}

TEST(MeetingE2e, TheDayFromAFolderOfJournalsAsTextAndAsItsSheet) {
  const std::string folder = heatsFolder();
  const CommandResult text = korvelin({"--event", "day.toml", "--meeting", "."}, folder);
  EXPECT_EQ(text.status, 0) << text.describe();
  EXPECT_EQ(text.err, "");
  // Points: 10, 8, 6 a heat; 16 each. By count-back Ben and Cal have a win and a third each
  // over Amy's two seconds; Ben won the latest heat.
  EXPECT_EQ(text.out,
            "Marsh Lane club day\n"
            "\n"
            "Junior heat 1 (heat, 2 laps; heat1.txt)\n"
            "Pos  Competitor  Class   In class  Laps     Best\n"
            "  1  3 Cal       Junior         1     2    39.00\n"
            "  2  1 Amy       Junior         2     2    40.00\n"
            "  3  2 Ben       Junior         3     2    41.00\n"
            "Winner, Junior: 3 Cal\n"
            "\n"
            "Junior heat 2 (heat, 2 laps; heat2.txt)\n"
            "Pos  Competitor  Class   In class  Laps     Best\n"
            "  1  2 Ben       Junior         1     2    39.00\n"
            "  2  1 Amy       Junior         2     2    40.00\n"
            "  3  3 Cal       Junior         3     2    41.00\n"
            "Winner, Junior: 2 Ben\n"
            "\n"
            "Next: Junior final, grid by points so far\n"
            "  1  2 Ben\n"
            "  2  3 Cal\n"
            "  3  1 Amy\n"
            "\n"
            "Junior: points after Junior heat 1\n"
            "Pos  Competitor     1  Total\n"
            "  1  3 Cal         10     10\n"
            "  2  1 Amy          8      8\n"
            "  3  2 Ben          6      6\n"
            "  1  Junior heat 1\n"
            "\n"
            "Junior: points after Junior heat 2\n"
            "Pos  Competitor     1     2  Total\n"
            "  1  2 Ben          6    10     16\n"
            "  2  3 Cal         10     6     16\n"
            "  3  1 Amy          8     8     16\n"
            "  1  Junior heat 1\n"
            "  2  Junior heat 2\n"
            "\n"
            "Note: stray.txt: no run of the day is named \"Senior heat 1\"\n")
      << text.out;

  // The sheet for the notice board; the note for the secretary on the terminal.
  const CommandResult sheet =
      korvelin({"--event", "day.toml", "--meeting", ".", "-o", "day.html"}, folder);
  EXPECT_EQ(sheet.status, 0) << sheet.describe();
  EXPECT_EQ(sheet.out, "");
  EXPECT_EQ(sheet.err, "korvelin: stray.txt: no run of the day is named \"Senior heat 1\"\n");
  const std::string html = fileText(fs::path(folder) / "day.html");
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << html.substr(0, 200);
  for (const char* shown : {"Marsh Lane club day", "Junior heat 2", "Junior final", "2 Ben"}) {
    EXPECT_NE(html.find(shown), std::string::npos) << shown;
  }
  // Any other output name takes the text.
  const CommandResult asText =
      korvelin({"--event", "day.toml", "--meeting", ".", "-o", "day.txt"}, folder);
  EXPECT_EQ(asText.status, 0) << asText.describe();
  EXPECT_EQ(fileText(fs::path(folder) / "day.txt"), text.out);
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

// Race control's penalty given from the command line on a heat's journal after the heat
// moves that heat's places, and with them the points and the final's grid.
TEST(MeetingE2e, APenaltyOnAHeatMovesThePoints) {
  const std::string folder = heatsFolder();
  const CommandResult penalty = korvelin({"--penalty", "heat1.txt", "3", "+10"}, folder);
  EXPECT_EQ(penalty.status, 0) << penalty.describe();
  EXPECT_EQ(penalty.out, "korvelin: decision 1: car 3 +10\n");
  EXPECT_TRUE(fs::exists(fs::path(folder) / "heat1.decisions.txt"));

  const CommandResult text = korvelin({"--event", "day.toml", "--meeting", "."}, folder);
  EXPECT_EQ(text.status, 0) << text.describe();
  EXPECT_EQ(text.err, "");
  // Cal's 79.02 and ten seconds (89.02) put it behind Amy's 81.00 and Ben's 83.01. Points:
  // Amy 10 and 8, Ben 8 and 10, 18 each, a win and a second each; Ben won the latest heat.
  // Cal 6 and 6.
  const std::string heatOne =
      "Junior heat 1 (heat, 2 laps; heat1.txt)\n"
      "Pos  Competitor  Class   In class  Laps     Best\n"
      "  1  1 Amy       Junior         1     2    40.00\n"
      "  2  2 Ben       Junior         2     2    41.00\n"
      "  3  3 Cal       Junior         3     2    39.00  +10 s\n"
      "Winner, Junior: 1 Amy\n";
  const std::string next =
      "Next: Junior final, grid by points so far\n"
      "  1  2 Ben\n"
      "  2  1 Amy\n"
      "  3  3 Cal\n";
  const std::string points =
      "Junior: points after Junior heat 2\n"
      "Pos  Competitor     1     2  Total\n"
      "  1  2 Ben          8    10     18\n"
      "  2  1 Amy         10     8     18\n"
      "  3  3 Cal          6     6     12\n";
  for (const std::string& shown : {heatOne, next, points}) {
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown << "\nin\n" << text.out;
  }

  // The sheet shows the penalty beside the heat's result.
  const CommandResult sheet =
      korvelin({"--event", "day.toml", "--meeting", ".", "-o", "day.html"}, folder);
  EXPECT_EQ(sheet.status, 0) << sheet.describe();
  EXPECT_NE(fileText(fs::path(folder) / "day.html").find("<td class=\"status\">+10 s</td>"),
            std::string::npos);

  // Taken back, the heat is as the cars crossed the line again.
  const CommandResult withdrawal = korvelin({"--withdraw-decision", "heat1.txt", "1"}, folder);
  EXPECT_EQ(withdrawal.status, 0) << withdrawal.describe();
  const CommandResult again = korvelin({"--event", "day.toml", "--meeting", "."}, folder);
  EXPECT_EQ(again.status, 0) << again.describe();
  EXPECT_NE(again.out.find("  1  3 Cal       Junior         1     2    39.00\n"), std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("  3  1 Amy          8     8     16\n"), std::string::npos) << again.out;
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

TEST(MeetingE2e, WhatCannotBeReadIsRefused) {
  const std::string folder = freshDirectory();
  writeFile(fs::path(folder) / "day.toml", kDay);
  writeFile(fs::path(folder) / "team.toml", "title = \"Six hours\"\n");
  writeFile(fs::path(folder) / "bad.toml", "[[class]]\nname = \"Junior\"\nnumber = [1, 9]\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"--event", "day.toml", "--meeting", "missing"}, "missing: cannot be read: "},
           {{"--event", "team.toml", "--meeting", "."},
            "team.toml: has no day's programme: --meeting reads its [[class]] and [[run]] "
            "tables"},
           {{"--event", "bad.toml", "--meeting", "."},
            "bad.toml:3: key 'class.number': is no key of a class (name, cars, numbers)"},
           {{"--event", "none.toml", "--meeting", "."},
            "none.toml: cannot be read: no such file"}}) {
    const CommandResult result = korvelin(c.arguments, folder);
    EXPECT_EQ(result.status, 2) << result.describe();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("korvelin: " + c.message, 0), 0u) << result.describe();
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

// A heat timed by the program with --run: its cars on their keys, its journal naming the run,
// and --meeting over the folder finding it.
TEST(MeetingE2e, ARunTimedWithRunIsFoundByMeeting) {
  const std::string folder = freshDirectory();
  writeFile(fs::path(folder) / "day.toml", kDay);
  PtySession::Options options;
  options.directory = folder;
  options.arguments = {"--event", "day.toml", "--run", "Junior heat 1"};
  {
    PtySession session(options);
    ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
    // The class's cars are on their keys already: nothing to type.
    ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {}));
    ASSERT_NO_FATAL_FAILURE(startRun(session));
    session.sendKey("F2");
    ASSERT_TRUE(waitForRunningLap(session, 4, 23, 1)) << session.screenText();
    session.sendKey("F2");
    ASSERT_TRUE(
        session.waitUntil([&] { return session.rowText(4).find("0:0", 22) < 32; }, kPatience))
        << session.screenText();
    session.sendKey("F10");
    ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
        << session.screenText();
    session.sendKey("Esc");
    ASSERT_TRUE(session.waitForRow(11, "  Really want to quit (Y/N)?", kPatience))
        << session.screenText();
    session.send("y\r");
    ASSERT_EQ(session.waitForExit(), 0);
  }
  const CommandResult day = korvelin({"--event", "day.toml", "--meeting", "."}, folder);
  EXPECT_EQ(day.status, 0) << day.describe();
  EXPECT_EQ(day.err, "");
  // Ben did a lap; Amy and Cal, on their keys but never pressed, were absent.
  const std::vector<std::string> lines = splitLines(day.out);
  ASSERT_GE(lines.size(), 7u) << day.out;
  EXPECT_EQ(lines[2].rfind("Junior heat 1 (heat, 2 laps; korvelin-journal-", 0), 0u) << day.out;
  EXPECT_EQ(lines[4].rfind("  1  2 Ben       Junior         1     1  ", 0), 0u) << day.out;
  EXPECT_EQ(lines[5], "  -  1 Amy       Junior         -     -        -  absent") << day.out;
  EXPECT_EQ(lines[6], "  -  3 Cal       Junior         -     -        -  absent") << day.out;
  EXPECT_NE(day.out.find("Next: Junior heat 2, grid by the first 3 of Junior heat 1 inverted\n"
                         "  1  2 Ben\n"),
            std::string::npos)
      << day.out;
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

}  // namespace
}  // namespace korvelin::e2e
