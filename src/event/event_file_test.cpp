/*
 * Checks three things about event files: a good text gives the expected values, a bad one is
 * refused with its line, key and message, and choosing a run narrows what was read to that run.
 * The texts are literals in memory, so no file is opened. Two full samples, a team race and a
 * club's day, are shared between the tests, while the refusals go through tables of small texts. A
 * run is chosen only after a successful read, since the choice works on the programme and entries
 * the read left in the event.
 */
#include "event/event_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace korvelin::event {
namespace {

// Durations stand here in each form the rules accept: a bare number of seconds (3600), one unit
// ("2min") and two units together ("1h15min"). Car 3 comes before car 1 so that a reader filing
// entries by their order in the text would fail. With no [[class]] or [[run]] it also serves later
// tests as the file without a programme.
constexpr std::string_view kSixHours = R"(# The club's six hours
title = "Six Hours of Marsh Lane"
session = "6h"
units = "metric"
track_length = 1.05

[rules]
minimum_pit_time = "2min"
mandatory_stops = 6
maximum_stint = 3600
minimum_drive_time = "1h15min"
pits_closed_first = "30min"
pits_closed_last = "30min"

[[entry]]
car = 3
team = "Les Écuries du Nord Racing"
class = "Pro"
drivers = ["Anaïs", "Ben", "Chloé"]

[[entry]]
car = 1
team = "Blue 7"
)";

// The expected identifier is written as two adjacent literals because a hex escape takes every hex
// digit after it: in one literal the c of "curies" would join \x90. É is two bytes in the file's
// UTF-8 but counts as one of the twelve characters, so the cut falls after the blank that follows
// "Les Écuries".
TEST(EventFile, ReadsEveryPartOfATeamRace) {
  EventFile event;
  EventError error;
  ASSERT_TRUE(readEventFile(kSixHours, &event, &error)) << error.line << " " << error.message;
  // An unset optional never equals a value, so this comparison also fails when the title was not
  // read at all.
  EXPECT_EQ(event.title, "Six Hours of Marsh Lane");
  ASSERT_TRUE(event.session);
  // A session holds its kind, then seconds, then laps: "6h" is 6 * 3600 = 21600 seconds and no
  // laps.
  EXPECT_EQ(*event.session, (run::Session{run::SessionKind::kTimedRace, 6 * 3600, 0}));
  EXPECT_EQ(event.units, run::Units::kMetric);
  EXPECT_EQ(event.trackLength, 1.05f);
  // The values follow the order of the struct, not of the file: 120 from "2min", 6 stops, a stint
  // of 3600, then 4500 from "1h15min" (3600 + 900), and 1800 for each half hour of closed pits.
  EXPECT_EQ(event.rules, (run::RaceRules{120, 6, 3600, 4500, 1800, 1800}));
  EXPECT_EQ(event.entries[2].team, "Les Écuries du Nord Racing");
  EXPECT_EQ(event.entries[2].carClass, "Pro");
  EXPECT_EQ(event.entries[2].drivers, (std::vector<std::string>{"Anaïs", "Ben", "Chloé"}));
  EXPECT_EQ(event.entries[0].team, "Blue 7");
  EXPECT_TRUE(event.entries[0].drivers.empty());
  // Car 2 has no table in the text, so its place between the two entered cars stays unentered;
  // entries are never moved up to fill a gap.
  EXPECT_FALSE(event.entries[1].entered());
  // The identifier screen's twelve characters, É as code page 437 has it.
  EXPECT_EQ(identifierOf(event.entries[2]), "Les \x90" "curies ");
}

TEST(EventFile, WhatTheFileLeavesOutStaysUnset) {
  EventFile event;
  EventError error;
  ASSERT_TRUE(readEventFile("[[entry]]\ncar = 8\nteam = \"Solo\"\n", &event, &error));
  EXPECT_FALSE(event.title);
  EXPECT_FALSE(event.session);
  EXPECT_FALSE(event.units);
  EXPECT_FALSE(event.trackLength);
  // The rules are no optional, so a file without [rules] is told by the default value rather than
  // by an unset field.
  EXPECT_EQ(event.rules, run::RaceRules{});
  EXPECT_EQ(event.entries[7].team, "Solo");
  ASSERT_TRUE(readEventFile("session = \"practice\"\n", &event, &error));
  // "practice" gives a session that is set and equal to the default one. That differs from the
  // unset session above, where the file had no such key.
  EXPECT_EQ(event.session, run::Session{});
  // A race of a day and more.
  ASSERT_TRUE(readEventFile("session = \"24h\"\n", &event, &error));
  EXPECT_EQ(event.session, (run::Session{run::SessionKind::kTimedRace, 86400, 0}));
  ASSERT_TRUE(readEventFile("session = \"30h\"\n", &event, &error));
  // 30 * 3600 = 108000 seconds. Hours are not held to one day, but they do have a limit: the next
  // test has "49h" refused.
  EXPECT_EQ(event.session, (run::Session{run::SessionKind::kTimedRace, 108000, 0}));
  // A line ended by a backslash in a multi-line text joins the next one without its blanks.
  ASSERT_TRUE(readEventFile("title = \"\"\"\\\n   \xC2\xA7 Six Hours\"\"\"\n", &event, &error));
  EXPECT_EQ(event.title, "\xC2\xA7 Six Hours");
}

TEST(EventFile, ABadFileNamesTheLineAndTheKey) {
  struct Case {
    std::string_view text;
    int line;
    std::string_view key;
    std::string_view says;  // part of the message
  };
  const Case cases[] = {
      {"title = \"A\"\nsesion = \"6h\"\n", 2, "sesion", "no key"},
      {"session = \"6 hours\"\n", 1, "session", "practice"},
      {"session = 6\n", 1, "session", "double quotes"},
      {"session = \"49h\"\n", 1, "session", "practice"},
      {"units = \"imperial\"\n", 1, "units", "metric"},
      {"track_length = 0\n", 1, "track_length", "above 0"},
      {"track_length = \"1km\"\n", 1, "track_length", "above 0"},
      {"[rules]\nminimum_pit_time = -5\n", 2, "rules.minimum_pit_time", "0 to"},
      {"[rules]\nmaximum_stint = \"an hour\"\n", 2, "rules.maximum_stint", "1h15min"},
      {"[rules]\nmandatory_stops = 2.5\n", 2, "rules.mandatory_stops", "whole number"},
      {"[rules]\npit_time = 60\n", 2, "rules.pit_time", "no rule"},
      {"rules = 3\n", 1, "rules", "table"},
      {"session = \"1h\"\n\n[rules]\npits_closed_first = \"30min\"\npits_closed_last = \"30min\"\n",
       3, "rules", "closed for the whole race"},
      {"[[entry]]\ncar = 9\nteam = \"A\"\n", 2, "entry.car", "1 to 8"},
      {"[[entry]]\ncar = \"1\"\nteam = \"A\"\n", 2, "entry.car", "1 to 8"},
      {"[[entry]]\ncar = 1\nteam = \"A\"\n[[entry]]\ncar = 1\nteam = \"B\"\n", 5, "entry.car",
       "has an entry already"},
      {"[[entry]]\nteam = \"A\"\n", 1, "entry.car", "names its car"},
      {"[[entry]]\ncar = 2\n", 1, "entry.team", "names its team"},
      {"[[entry]]\ncar = 2\nteam = \"\"\n", 3, "entry.team", "empty"},
      {"[[entry]]\ncar = 2\nteam = \"A\"\ndrivers = [\"X\",\n  \"\"]\n", 5, "entry.drivers",
       "a name"},
      {"[[entry]]\ncar = 2\nteam = \"A\"\ndrivers = [\"X\", \"X\"]\n", 4, "entry.drivers",
       "named twice"},
      {"[[entry]]\ncar = 2\nteam = \"A\"\ndriver = [\"X\"]\n", 4, "entry.driver", "no key"},
      {"entry = 5\n", 1, "entry", "[[entry]]"},
      // The syntax, as the TOML reader words it: only the line.
      {"title = \"Six Hours\n", 1, "", ""},
      {"title = \"A\"\ntitle = \"B\"\n", 2, "", ""},
      {"title = \"\xFF\"\n", 1, "", ""},
      // A letter outside ASCII where a key or a blank may stand.
      {"\xC3\xA9quipe = \"A\"\n", 1, "", ""},
      {"[[entry]]\ncar = 1\nteam = \"A\"\ncl\xC3\x89ss = \"Pro\"\n", 4, "", ""},
  };
  for (const Case& c : cases) {
    EventFile event;
    // Some of the texts set a title of their own before the line at fault. Finding this one
    // afterwards shows that nothing read ahead of the fault reached the event.
    event.title = "untouched";
    EventError error;
    EXPECT_FALSE(readEventFile(c.text, &event, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.key, c.key) << c.text;
    // An empty part is found at position 0 of any text, so the syntax cases pass here whatever the
    // reader says; the check that the message is not empty covers them.
    EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << ": " << error.message;
    EXPECT_FALSE(error.message.empty()) << c.text;
    EXPECT_EQ(event.title, "untouched") << c.text;
  }
}

// A club's day: two classes on track together in practice, then heats and a final each.
constexpr std::string_view kClubDay = R"(title = "Marsh Lane club day"
units = "metric"

[[class]]
name = "Junior"
numbers = [1, 49]

[[class]]
name = "Senior"
cars = ["50 Ivo", "51 Jo", "52 Kit"]

[[run]]
name = "Practice"
kind = "practice"
classes = ["Junior", "Senior"]

[[run]]
name = "Senior qualifying"
kind = "qualifying"
session = "10min"
classes = ["Senior"]

[[run]]
name = "Senior heat 1"
kind = "heat"
session = "10laps"
classes = ["Senior"]
grid = { rule = "best-lap", runs = ["Senior qualifying"] }

[[run]]
name = "Senior heat 2"
kind = "heat"
session = "10laps"
classes = ["Senior"]
disqualified = ["52 Kit"]
[run.grid]
rule = "inverted-top"
count = 8
runs = ["Senior heat 1"]

[[run]]
name = "Senior heat 3"
kind = "heat"
session = "12min"
classes = ["Senior"]
grid = { rule = "points" }

[[run]]
name = "Senior final"
kind = "final"
session = "15laps"
classes = ["Senior"]
grid = { rule = "combined-positions", runs = ["Senior heat 1", "Senior heat 2"] }

[points]
table = [25, 23, 22, 21]
dropped = 1
tie_break = "best-lap"
)";

// The sample gives its grids in both TOML forms, the inline table and the [run.grid] table, which
// belongs to the [[run]] last opened before it (Senior heat 2). Both must end up in the same
// fields.
TEST(EventFile, ReadsTheDaysProgramme) {
  using namespace meeting;
  EventFile event;
  EventError error;
  ASSERT_TRUE(readEventFile(kClubDay, &event, &error)) << error.line << " " << error.message;
  ASSERT_TRUE(event.programme);
  // This refers into the event, so it holds only until the event is read into again; the checks
  // after the later reads go through event.programme instead.
  const Programme& day = *event.programme;
  // Without a key of its own the meeting takes the title.
  EXPECT_EQ(day.meeting, "Marsh Lane club day");
  ASSERT_EQ(day.classes.size(), 2u);
  EXPECT_EQ(day.classes[0].name, "Junior");
  ASSERT_TRUE(day.classes[0].numbers);
  EXPECT_EQ(day.classes[0].numbers->first, 1);
  EXPECT_EQ(day.classes[0].numbers->last, 49);
  EXPECT_TRUE(day.classes[0].cars.empty());
  EXPECT_EQ(day.classes[1].cars, (std::vector<std::string>{"50 Ivo", "51 Jo", "52 Kit"}));
  EXPECT_FALSE(day.classes[1].numbers);

  // One run as it should be read, in the order of the sample. A run without a session key expects
  // the default session, and one without a grid expects kNone, count 0 and no source runs.
  struct Expected {
    const char* name;
    RunKind kind;
    run::Session session;
    std::vector<std::string> classes;
    GridKind grid;
    int count;
    std::vector<std::string> from;
  };
  const Expected runs[] = {
      {"Practice", RunKind::kPractice, {}, {"Junior", "Senior"}, GridKind::kNone, 0, {}},
      {"Senior qualifying", RunKind::kQualifying, {run::SessionKind::kTimedRace, 600, 0},
       {"Senior"}, GridKind::kNone, 0, {}},
      {"Senior heat 1", RunKind::kHeat, {run::SessionKind::kLapRace, 0, 10}, {"Senior"},
       GridKind::kBestLap, 0, {"Senior qualifying"}},
      {"Senior heat 2", RunKind::kHeat, {run::SessionKind::kLapRace, 0, 10}, {"Senior"},
       GridKind::kInvertedTop, 8, {"Senior heat 1"}},
      {"Senior heat 3", RunKind::kHeat, {run::SessionKind::kTimedRace, 720, 0}, {"Senior"},
       GridKind::kPoints, 0, {}},
      {"Senior final", RunKind::kFinal, {run::SessionKind::kLapRace, 0, 15}, {"Senior"},
       GridKind::kCombinedPositions, 0, {"Senior heat 1", "Senior heat 2"}},
  };
  // The loop below indexes both lists with one counter, so a difference in length has to end the
  // test here, before it reads past the end of the shorter one.
  ASSERT_EQ(day.runs.size(), std::size(runs));
  for (std::size_t i = 0; i < day.runs.size(); ++i) {
    const ProgrammeRun& run = day.runs[i];
    EXPECT_EQ(run.name, runs[i].name);
    EXPECT_EQ(run.kind, runs[i].kind) << run.name;
    EXPECT_EQ(run.session, runs[i].session) << run.name;
    EXPECT_EQ(run.classes, runs[i].classes) << run.name;
    EXPECT_EQ(run.grid.kind, runs[i].grid) << run.name;
    EXPECT_EQ(run.grid.count, runs[i].count) << run.name;
    EXPECT_EQ(run.grid.runs, runs[i].from) << run.name;
  }
  // Index 3 is Senior heat 2, the one run of the sample with a disqualified car.
  EXPECT_EQ(day.runs[3].disqualified, (std::vector<std::string>{"52 Kit"}));
  EXPECT_EQ(day.points.points, (std::vector<int>{25, 23, 22, 21}));
  EXPECT_EQ(day.points.dropped, 1);
  EXPECT_EQ(day.points.tieBreak, TieBreak::kBestLap);

  // A file without a programme has none; a meeting's own name wins over the title.
  ASSERT_TRUE(readEventFile(kSixHours, &event, &error));
  // The event still held the club day's programme from the read before, so this shows that a
  // successful read replaces the whole event instead of adding to it.
  EXPECT_FALSE(event.programme);
  ASSERT_TRUE(readEventFile("title = \"T\"\nmeeting = \"Club day\"\n[[class]]\nname = \"A\"\n"
                            "[[run]]\nname = \"R\"\nkind = \"practice\"\nclasses = [\"A\"]\n",
                            &event, &error));
  ASSERT_TRUE(event.programme);
  EXPECT_EQ(event.programme->meeting, "Club day");
  // This text has no [points] table, so the tie-break is the default one.
  EXPECT_EQ(event.programme->points.tieBreak, TieBreak::kCountBack);
}

TEST(EventFile, ABadProgrammeNamesTheLineAndTheKey) {
  const std::string run = "[[run]]\nname = \"H\"\nkind = \"heat\"\nsession = \"5laps\"\n";
  const std::string aClass = "[[class]]\nname = \"A\"\n";
  // Each case's text: a class A and a heat H (lines 1 to 6) are there unless it says.
  const std::string day = aClass + run;
  // Each row holds the text, the line, the key and a part of the message. The line is text too, as
  // all four share one array, and is turned into a number for the check. Among the grids, run H
  // naming itself is refused as not held before: a grid may draw only on runs that stand earlier
  // in the file.
  const std::string cases[][4] = {
      {aClass + "[[class]]\nname = \"A\"\n", "4", "class.name", "another class"},
      {"[[class]]\ncars = [\"1\"]\n", "1", "class.name", "has its name"},
      {"[[class]]\nname = \"A\"\ncars = [\"1\", \"1\"]\n", "3", "class.cars", "named twice"},
      {"[[class]]\nname = \"A\"\ncars = []\n", "3", "class.cars", "one or more"},
      {"[[class]]\nname = \"A\"\ncars = [14]\n", "3", "class.cars", "double quotes"},
      {"[[class]]\nname = \"A\"\nnumbers = [49, 1]\n", "3", "class.numbers", "lowest and highest"},
      {"[[class]]\nname = \"A\"\nnumbers = \"1-49\"\n", "3", "class.numbers", "[1, 49]"},
      {"[[class]]\nname = \"A\"\nnumber = [1, 2]\n", "3", "class.number", "no key of a class"},
      {"class = \"A\"\n", "1", "class", "[[class]]"},
      {aClass, "1", "run", "names its runs"},
      {day + "classes = [\"B\"]\n", "7", "run.classes", "\"B\" is no [[class]]"},
      {day + "classes = []\n", "7", "run.classes", "one or more"},
      {day, "3", "run.classes", "names the classes"},
      {aClass + "[[run]]\nname = \"H\"\nkind = \"heat\"\nclasses = [\"A\"]\n", "3",
       "run.session", "a heat or a final is a race"},
      {aClass + "[[run]]\nname = \"H\"\nclasses = [\"A\"]\n", "3", "run.kind", "says what it is"},
      {aClass + "[[run]]\nkind = \"heat\"\nclasses = [\"A\"]\n", "3", "run.name", "has its name"},
      {day + "classes = [\"A\"]\nkind2 = 1\n", "8", "run.kind2", "no key of a run"},
      {aClass + "[[run]]\nname = \"H\"\nkind = \"race\"\n", "5", "run.kind", "\"qualifying\""},
      {aClass + "[[run]]\nname = \"H\"\nkind = \"heat\"\nsession = \"ten laps\"\n", "6",
       "run.session", "number of laps"},
      {day + "classes = [\"A\"]\n" + run, "9", "run.name", "an earlier run"},
      {day + "classes = [\"A\"]\ngrid = \"points\"\n", "8", "run.grid", "is a table"},
      {day + "classes = [\"A\"]\ngrid = { rule = \"reversed\" }\n", "8", "run.grid.rule",
       "\"inverted-top\""},
      {day + "classes = [\"A\"]\ngrid = { count = 8 }\n", "8", "run.grid.rule", "names its rule"},
      {day + "classes = [\"A\"]\ngrid = { rule = \"inverted-top\", runs = [\"X\"] }\n", "8",
       "run.grid.count", "how many cars"},
      {day + "classes = [\"A\"]\ngrid = { rule = \"inverted-top\", count = 0 }\n", "8",
       "run.grid.count", "1 to 99"},
      {day + "classes = [\"A\"]\ngrid = { rule = \"inverted-top\", count = 8 }\n", "8",
       "run.grid.runs", "the one run"},
      {day + "classes = [\"A\"]\ngrid = { rule = \"best-lap\" }\n", "8", "run.grid.runs",
       "names the runs"},
      {day + "classes = [\"A\"]\ngrid = { rule = \"points\" }\n", "8", "run.grid.rule",
       "needs the [points]"},
      {day + "classes = [\"A\"]\ngrid = { rule = \"best-lap\", runs = [\"Q\"] }\n", "8",
       "run.grid.runs", "\"Q\" is no [[run]]"},
      {day + "classes = [\"A\"]\ngrid = { rule = \"best-lap\", runs = [\"H\"] }\n", "8",
       "run.grid.runs", "not held before"},
      {day + "classes = [\"A\"]\ngrid = { rule = \"points\", rows = 3 }\n", "8",
       "run.grid.rows", "no key of a grid"},
      {day + "classes = [\"A\"]\ndisqualified = [\"\"]\n", "8", "run.disqualified",
       "double quotes"},
      {day + "classes = [\"A\"]\n[points]\ndropped = 1\n", "8", "points.table",
       "what each place scores"},
      {day + "classes = [\"A\"]\n[points]\ntable = [25, -1]\n", "9", "points.table",
       "whole number of points"},
      {day + "classes = [\"A\"]\n[points]\ntable = []\n", "9", "points.table", "[25, 23, 22]"},
      {day + "classes = [\"A\"]\n[points]\ntable = [1]\ndropped = -1\n", "10", "points.dropped",
       "0 to 99"},
      {day + "classes = [\"A\"]\n[points]\ntable = [1]\ntie_break = \"coin\"\n", "10",
       "points.tie_break", "\"count-back\""},
      {day + "classes = [\"A\"]\n[points]\ntable = [1]\nbonus = 1\n", "10", "points.bonus",
       "no key of the points"},
      {"points = [25, 23]\n", "1", "points", "a table"},
      {"meeting = \"\"\n", "1", "meeting", "empty"},
      {"meeting = \"Club day\"\n", "1", "run", "names its runs"},
  };
  for (const auto& c : cases) {
    const std::string& text = c[0];
    EventFile event;
    event.title = "untouched";
    EventError error;
    EXPECT_FALSE(readEventFile(text, &event, &error)) << text;
    EXPECT_EQ(error.line, std::stoi(c[1])) << text;
    EXPECT_EQ(error.key, c[2]) << text;
    EXPECT_NE(error.message.find(c[3]), std::string::npos) << text << ": " << error.message;
    EXPECT_EQ(event.title, "untouched") << text;
    // Many of these texts hold a valid class ahead of the fault; that half of a programme must not
    // show in the event either.
    EXPECT_FALSE(event.programme) << text;
  }
}

TEST(EventFile, ARunOfTheDayTakesItsSessionAndTheCarsOfItsClasses) {
  // Entries of both classes, the Seniors' last car by its race number only.
  const std::string day = std::string(kClubDay) +
                          "[[entry]]\ncar = 5\nteam = \"7 Amy\"\nclass = \"Junior\"\n"
                          "[[entry]]\ncar = 2\nteam = \"51 Jo\"\nclass = \"Senior\"\n"
                          "[[entry]]\ncar = 8\nteam = \"60 Max\"\n";
  EventFile read;
  EventError error;
  ASSERT_TRUE(readEventFile(day, &read, &error)) << error.line << " " << error.message;

  // Choosing narrows the event in place, so each choice starts from its own copy of what was read.
  // Choosing Practice from the narrowed heat would miss the Junior's entry, already dropped.
  EventFile heat = read;
  std::string why;
  ASSERT_TRUE(chooseRun(&heat, "Senior heat 1", &why)) << why;
  EXPECT_EQ(heat.session, (run::Session{run::SessionKind::kLapRace, 0, 10}));
  // The Junior's entry is not in a Senior heat; the entry of a car of no class the run's
  // classes take is left out too.
  EXPECT_FALSE(heat.entries[4].entered());
  EXPECT_EQ(heat.entries[1].team, "51 Jo");
  EXPECT_FALSE(heat.entries[7].entered());
  // The Seniors named by name take the keys no entry holds, 51 Jo keeping its own.
  const std::array<std::string, run::kCars> heatCars = {"50 Ivo", "", "52 Kit", "", "", "", "", ""};
  // Key 1 is free and goes to 50 Ivo, the first name of the class. Key 2 is held by the entry of
  // 51 Jo, who is not named again, so 52 Kit takes key 3.
  EXPECT_EQ(heat.cars, heatCars);

  // Both classes on track: the Junior's entry by its class, the Seniors by their names.
  EventFile practice = read;
  ASSERT_TRUE(chooseRun(&practice, "Practice", &why)) << why;
  EXPECT_EQ(practice.session, run::Session{});
  EXPECT_EQ(practice.entries[4].team, "7 Amy");
  EXPECT_EQ(practice.entries[1].team, "51 Jo");
  // Even with both classes on track 60 Max stays out: the entry names no class, 60 lies outside
  // the Juniors' 1 to 49, and the Seniors' list does not have it.
  EXPECT_FALSE(practice.entries[7].entered());
  const std::array<std::string, run::kCars> practiceCars = {"50 Ivo", "", "52 Kit", "", "", "", "", ""};
  // The Juniors are given by a range of numbers and not by names, so they add no cars here and the
  // result equals the heat's.
  EXPECT_EQ(practice.cars, practiceCars);
}

TEST(EventFile, ARunNotOfTheDayIsRefusedNamingTheRunsThere) {
  EventFile read;
  EventError error;
  ASSERT_TRUE(readEventFile(kClubDay, &read, &error));
  struct Case {
    std::string file;
    std::string run;
    std::string says;
  };
  // Builds a class of nine cars named "1" to "9" and a practice for it, one more than there are
  // keys. No entry holds a key, so all eight are free and the ninth name alone is too many.
  std::string nine = "[[class]]\nname = \"A\"\ncars = [";
  for (int car = 1; car <= 9; ++car) nine += (car > 1 ? ", \"" : "\"") + std::to_string(car) + "\"";
  nine += "]\n[[run]]\nname = \"P\"\nkind = \"practice\"\nclasses = [\"A\"]\n";
  const Case cases[] = {
      {std::string(kClubDay), "Senior heat 9",
       "no run of the day is named \"Senior heat 9\"; its runs are \"Practice\", "
       "\"Senior qualifying\", \"Senior heat 1\", \"Senior heat 2\", \"Senior heat 3\", "
       "\"Senior final\""},
      {std::string(kSixHours), "Heat 1",
       "has no day's programme: --run names one of its [[run]] tables"},
      {nine, "P", "the classes of \"P\" name more cars than the eight car keys"},
  };
  for (const Case& c : cases) {
    EventFile event;
    // Each file is valid in itself, the one with nine cars included; it is the choice of the run
    // that fails, not the reading.
    ASSERT_TRUE(readEventFile(c.file, &event, &error)) << c.file;
    const EventFile before = event;
    std::string why;
    EXPECT_FALSE(chooseRun(&event, c.run, &why)) << c.run;
    // The whole message is compared here, not a part of it, so the list of runs must come complete
    // and in the order of the file.
    EXPECT_EQ(why, c.says);
    EXPECT_EQ(event.cars, before.cars);
    EXPECT_EQ(event.session, before.session);
  }
}

}  // namespace
}  // namespace korvelin::event
