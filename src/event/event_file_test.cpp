#include "event/event_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace korvelin::event {
namespace {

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

TEST(EventFile, ReadsEveryPartOfATeamRace) {
  EventFile event;
  EventError error;
  ASSERT_TRUE(readEventFile(kSixHours, &event, &error)) << error.line << " " << error.message;
  EXPECT_EQ(event.title, "Six Hours of Marsh Lane");
  ASSERT_TRUE(event.session);
  EXPECT_EQ(*event.session, (run::Session{run::SessionKind::kTimedRace, 6 * 3600, 0}));
  EXPECT_EQ(event.units, run::Units::kMetric);
  EXPECT_EQ(event.trackLength, 1.05f);
  EXPECT_EQ(event.rules, (run::RaceRules{120, 6, 3600, 4500, 1800, 1800}));
  EXPECT_EQ(event.entries[2].team, "Les Écuries du Nord Racing");
  EXPECT_EQ(event.entries[2].carClass, "Pro");
  EXPECT_EQ(event.entries[2].drivers, (std::vector<std::string>{"Anaïs", "Ben", "Chloé"}));
  EXPECT_EQ(event.entries[0].team, "Blue 7");
  EXPECT_TRUE(event.entries[0].drivers.empty());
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
  EXPECT_EQ(event.rules, run::RaceRules{});
  EXPECT_EQ(event.entries[7].team, "Solo");
  ASSERT_TRUE(readEventFile("session = \"practice\"\n", &event, &error));
  EXPECT_EQ(event.session, run::Session{});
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
    event.title = "untouched";
    EventError error;
    EXPECT_FALSE(readEventFile(c.text, &event, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.key, c.key) << c.text;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << ": " << error.message;
    EXPECT_FALSE(error.message.empty()) << c.text;
    EXPECT_EQ(event.title, "untouched") << c.text;
  }
}

}  // namespace
}  // namespace korvelin::event
