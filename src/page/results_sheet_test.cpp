// The results sheet as it reads without its script: its header, standings and lap table in
// the HTML itself, its marks only when asked, its title wherever the page names the run.
#include "page/results_sheet.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "decisions/decisions.hpp"
#include "run/run.hpp"
#include "support/two_classes.hpp"

namespace korvelin::page {
namespace {

constexpr const char* kJournal = "heats/korvelin-journal-20240501-100000.txt";

// The sheet with its script elements taken out: what a mail preview shows.
std::string withoutScripts(std::string sheet) {
  for (std::size_t at = sheet.find("<script"); at != std::string::npos; at = sheet.find("<script", at)) {
    const std::size_t end = sheet.find("</script>", at);
    sheet.erase(at, end == std::string::npos ? std::string::npos : end + 9 - at);
  }
  return sheet;
}

// A race of two laps: car 2 ("Blue <7>") wins; car 1's lap of 2:10 after the flag is split
// in two halves, marked split, and the press put in between, 11.25 behind the winner, is its
// finish.
run::RunModel heat(run::Session session = {run::SessionKind::kLapRace, 0, 2}) {
  run::RunModel model;
  model.chooseSession(session);
  model.changeIdentifier(1, "Kart 14");
  model.changeIdentifier(2, "Blue <7>");
  model.start(36000);
  model.press(1, 36001);
  model.press(2, 36002);
  model.press(2, 36063.5f);   // 61.50
  model.press(1, 36071);      // 70.00
  model.press(2, 36124.75f);  // 61.25: the chequered flag
  model.press(1, 36201);      // 130.00, split below
  model.split(1);
  model.finish(36300);
  return model;
}

TEST(ResultsSheetTest, TheStandingsAndLapsAreInTheHtml) {
  const std::string sheet = withoutScripts(resultsSheet(heat(), kJournal));
  for (const char* expected : {
           // the header
           "<div id=\"state\" data-state=\"finished\">Finished</div>",
           "<div id=\"elapsed\">5:00</div>", "<div id=\"session\">2-lap race</div>",
           "<div id=\"flag\" data-flag=\"ended\">Session ended</div>", "<div id=\"togo\"></div>",
           "<p id=\"meta\">2024-05-01 \u00b7 started 10:00:00 \u00b7 metric \u00b7 "
           "korvelin-journal-20240501-100000.txt</p>",
           "<body class=\"results\" data-session=\"laps\" data-pits=\"false\">",
           // the standings: the winner first, its name as text
           "<tr class=\"car\" data-car=\"2\" data-finished=\"true\" data-in-pit=\"false\" "
           "data-running-since=\"\">"
           "<td data-field=\"position\">1</td><td data-field=\"car\"><span>2</span></td>"
           "<td data-field=\"identifier\">Blue &lt;7&gt;</td><td data-field=\"laps\">2</td>"
           "<td data-field=\"last\">1:01.25</td><td data-field=\"best\">1:01.25</td>"
           "<td data-field=\"gap\"></td><td data-field=\"interval\"></td>"
           "<td data-field=\"stops\"></td><td data-field=\"stint\"></td>"
           "<td data-field=\"running\"></td>"
           "<td data-field=\"finish\">\u2713</td></tr>",
           "<tr class=\"car\" data-car=\"1\" data-finished=\"true\" data-in-pit=\"false\" "
           "data-running-since=\"\">"
           "<td data-field=\"position\">2</td><td data-field=\"car\"><span>1</span></td>"
           "<td data-field=\"identifier\">Kart 14</td><td data-field=\"laps\">2</td>"
           "<td data-field=\"last\">1:05.00</td><td data-field=\"best\">1:05.00</td>"
           "<td data-field=\"gap\">+11.25</td><td data-field=\"interval\">+11.25</td>",
           // the lap table: a column per car in the standings' order, the best lap marked
           "<thead><tr><th>Lap</th><th>2 Blue &lt;7&gt;</th><th>1 Kart 14</th></tr></thead>",
           "<tr><th>1</th><td>1:01.50</td><td>1:10.00</td></tr>",
           "<tr><th>2</th><td class=\"best\">1:01.25</td><td class=\"best\">1:05.00</td></tr>",
       }) {
    EXPECT_NE(sheet.find(expected), std::string::npos) << expected << "\nin\n" << sheet;
  }
  EXPECT_EQ(sheet.find("@KORVELIN_"), std::string::npos);
}

// A race with stops: a stint table per car in the standings' order, each stint with its
// times as the stints work them out; a race without any keeps the section out of sight.
TEST(ResultsSheetTest, AStintTablePerCarOnceACarHasStopped) {
  const std::string sprint = withoutScripts(resultsSheet(heat(), kJournal));
  EXPECT_NE(sprint.find("<section id=\"stints\" hidden>"), std::string::npos);
  EXPECT_NE(sprint.find("data-pits=\"false\""), std::string::npos);

  run::RunModel model;
  model.changeIdentifier(1, "Kart 14");
  model.changeIdentifier(2, "Blue 7");
  model.chooseSession({run::SessionKind::kTimedRace, 600, 0});
  model.start(36000);
  model.press(1, 36010);
  model.press(2, 36011);
  model.press(1, 36070);
  model.press(2, 36072.5f);
  model.enterPit(1, 36100);
  model.leavePit(1, 36142.25f);
  model.press(1, 36160);
  model.press(1, 36219.5f);
  model.press(2, 36134.75f);
  model.finish(36300);
  const std::string sheet = withoutScripts(resultsSheet(model, kJournal));
  for (const char* expected : {
           "<section id=\"stints\" ><h2>Stints</h2>",
           "data-pits=\"true\"",
           "data-in-pit=\"false\"",
           // the row: its stops, its last stint's driver and time on the track
           "<td data-field=\"stops\">1</td><td data-field=\"stint\">Stint 2 2:37</td>",
           "<td data-field=\"stops\"></td><td data-field=\"stint\">Stint 1 5:00</td>",
           "<div class=\"stintcar\" data-car=\"1\"><h3><span>1</span> Kart 14 \u00b7 1 stop</h3>"
           "<div class=\"scroll\"><table><thead><tr><th>Driver</th><th>Out</th><th>In</th>"
           "<th>Time</th><th>Laps</th><th>Best</th><th>Average</th><th>Pit</th></tr></thead>"
           "<tbody><tr><td>Stint 1</td><td>0:00</td><td>1:40</td><td>1:40</td><td>1</td>"
           "<td>1:00.00</td><td>1:00.00</td><td>42.25</td></tr>"
           "<tr><td>Stint 2</td><td>2:22</td><td>5:00</td><td>2:37</td><td>2</td>"
           "<td>59.50</td><td>59.50</td><td></td></tr></tbody></table></div>"
           "<table class=\"drivers\"><thead><tr><th>Driver</th><th>Drive time</th></tr></thead>"
           "<tbody><tr><td>Stint 1</td><td>1:40</td></tr><tr><td>Stint 2</td><td>2:37</td></tr>"
           "</tbody></table></div>",
           "<div class=\"stintcar\" data-car=\"2\"><h3><span>2</span> Blue 7 \u00b7 0 stops</h3>",
           "<tbody><tr><td>Stint 1</td><td>0:00</td><td>5:00</td><td>5:00</td><td>2</td>"
           "<td>1:01.50</td><td>1:01.88</td><td></td></tr></tbody></table></div>"
           "<table class=\"drivers\"><thead><tr><th>Driver</th><th>Drive time</th></tr></thead>"
           "<tbody><tr><td>Stint 1</td><td>5:00</td></tr></tbody></table></div>",
       }) {
    EXPECT_NE(sheet.find(expected), std::string::npos) << expected << "\nin\n" << sheet;
  }
}

// A team race: each stint names the entry's driver in the planned order, starting again after
// the last, and each driver's drive time adds up their stints.
TEST(ResultsSheetTest, TheStintsNameTheEntrysDriversAndAddUpTheirDriveTime) {
  run::RunModel model;
  std::array<run::Entry, run::kCars> entries{};
  entries[0] = {"Team Ana & Ben", "", {"Ana", "Ben"}};
  model.chooseEvent("Six hours", entries, {});
  model.chooseSession({run::SessionKind::kTimedRace, 3600, 0});
  model.start(36000);
  model.press(1, 36010);
  model.enterPit(1, 36600);
  model.leavePit(1, 36630);
  model.enterPit(1, 37200);
  model.leavePit(1, 37230);
  model.finish(37800);
  const std::string sheet = withoutScripts(resultsSheet(model, kJournal));
  for (const char* expected : {
           "<tr><td>Ana</td><td>0:00</td><td>10:00</td><td>10:00</td>",
           "<tr><td>Ben</td><td>10:30</td><td>20:00</td><td>9:30</td>",
           "<tr><td>Ana</td><td>20:30</td><td>30:00</td><td>9:30</td>",
           "<tbody><tr><td>Ana</td><td>19:30</td></tr><tr><td>Ben</td><td>9:30</td></tr></tbody>",
           "<td data-field=\"stint\">Ana 9:30</td>",
       }) {
    EXPECT_NE(sheet.find(expected), std::string::npos) << expected << "\nin\n" << sheet;
  }
}

// A team race's breaches of its rules, in a table of their own; none for another run.
TEST(ResultsSheetTest, ATeamRacesBreachesOfItsRulesForRaceControl) {
  run::RunModel model;
  std::array<run::Entry, run::kCars> entries{};
  entries[0] = {"Team Ana & Ben", "", {"Ana", "Ben"}};
  run::RaceRules rules;
  rules.minimumPitSeconds = 60;
  rules.mandatoryStops = 2;
  rules.maximumStintSeconds = 1200;
  model.chooseEvent("Six hours", entries, rules);
  model.chooseSession({run::SessionKind::kTimedRace, 3600, 0});
  model.start(36000);
  model.press(1, 36010);
  model.enterPit(1, 37500);     // Ana's stint of 25:00, 5:00 over
  model.leavePit(1, 37549.5f);  // a stop of 49.50, 10.50 short
  model.finish(37800);
  const std::string sheet = withoutScripts(resultsSheet(model, kJournal));
  for (const char* expected : {
           "<section id=\"breaches\"><h2>Breaches of the rules</h2>",
           "<tr data-car=\"1\"><td data-field=\"car\"><span>1</span></td>"
           "<td data-field=\"team\">Team Ana &amp; Ben</td><td data-field=\"driver\">Ana</td>"
           "<td data-field=\"stint\">1</td><td data-field=\"breach\">Stint over the maximum: "
           "25:00.00 of 20:00.00, 5:00.00 over</td><td data-field=\"from\">0:00</td>"
           "<td data-field=\"to\">25:00</td></tr>",
           "<td data-field=\"breach\">Stop under the minimum: 49.50 of 1:00.00, 10.50 short</td>"
           "<td data-field=\"from\">25:00</td><td data-field=\"to\">25:49</td></tr>",
           "<td data-field=\"driver\"></td><td data-field=\"stint\"></td>"
           "<td data-field=\"breach\">Too few stops: 1 of 2</td>"
           "<td data-field=\"from\">30:00</td><td data-field=\"to\"></td></tr>",
       }) {
    EXPECT_NE(sheet.find(expected), std::string::npos) << expected << "\nin\n" << sheet;
  }
  EXPECT_NE(withoutScripts(resultsSheet(heat(), kJournal)).find("<section id=\"breaches\" hidden>"),
            std::string::npos);
}

TEST(ResultsSheetTest, TheMarksOnlyWhenAsked) {
  const std::string plain = resultsSheet(heat(), kJournal);
  EXPECT_EQ(plain.find("data-flag=\"split\""), std::string::npos);
  EXPECT_EQ(plain.find("\"lap_flags\""), std::string::npos);

  const std::string marked = resultsSheet(heat(), kJournal, {"", true});
  EXPECT_NE(withoutScripts(marked).find("<td class=\"best\">1:05.00<span class=\"flag\" "
                                        "data-flag=\"split\">split</span></td>"),
            std::string::npos)
      << withoutScripts(marked);
  EXPECT_NE(marked.find("\"lap_flags\":[\"\",\"split\"]"), std::string::npos);
}

TEST(ResultsSheetTest, TheTitleHeadsTheSheetAndItsDocument) {
  const std::string sheet = resultsSheet(heat(), kJournal, {"Juniors & <Cadets> heat 2", false});
  EXPECT_NE(sheet.find("<title>Juniors &amp; &lt;Cadets&gt; heat 2 \u00b7 KORVELIN results</title>"),
            std::string::npos);
  EXPECT_NE(sheet.find("<div id=\"title\">Juniors &amp; &lt;Cadets&gt; heat 2</div>"),
            std::string::npos);
  EXPECT_NE(sheet.find("\"title\":\"Juniors \\u0026 \\u003cCadets\\u003e heat 2\""),
            std::string::npos);
  // A title that reads as one of the page's slots is written as it is.
  EXPECT_NE(resultsSheet(heat(), kJournal, {"@KORVELIN_ROWS@", false})
                .find("<div id=\"title\">@KORVELIN_ROWS@</div>"),
            std::string::npos);
  EXPECT_NE(resultsSheet(heat(), kJournal).find("<div id=\"title\"></div>"), std::string::npos);
}

TEST(ResultsSheetTest, TheSessionAsPeopleSayIt) {
  const struct {
    run::Session session;
    const char* says;
  } cases[] = {
      {{run::SessionKind::kTimedRace, 1200, 0}, "20-minute race"},
      {{run::SessionKind::kTimedRace, 3600, 0}, "1-hour race"},
      {{run::SessionKind::kTimedRace, 5400, 0}, "90-minute race"},
      {{run::SessionKind::kTimedRace, 90, 0}, "90-second race"},
      {{run::SessionKind::kLapRace, 0, 15}, "15-lap race"},
      {{run::SessionKind::kLapRace, 0, 1}, "1-lap race"},
      {{}, "Practice"},
  };
  for (const auto& c : cases) {
    const std::string expected = std::string("<div id=\"session\">") + c.says + "</div>";
    EXPECT_NE(resultsSheet(heat(c.session), kJournal).find(expected), std::string::npos) << c.says;
  }
}

TEST(ResultsSheetTest, EachCarsPlaceInItsClassAndEachClassesWinner) {
  const std::string sheet = withoutScripts(resultsSheet(testing::twoClassesRun(), kJournal));
  for (const char* expected : {
           "<body class=\"results classes\" data-session=\"time\" data-pits=\"false\">",
           // car 3 is third overall and second of Pro; car 4 second of "Am & Co"
           "<td data-field=\"identifier\">Team 3</td><td data-field=\"class\">2 in Pro</td>"
           "<td data-field=\"laps\">5</td>",
           "<td data-field=\"identifier\">Team 4</td>"
           "<td data-field=\"class\">2 in Am &amp; Co</td>",
           "<section id=\"classes\"><h2>Classes</h2>",
           "<tr><td data-field=\"class\">Pro</td><td data-field=\"cars\">3</td>"
           "<td data-field=\"winner\">1 Team 1</td></tr>"
           "<tr><td data-field=\"class\">Am &amp; Co</td><td data-field=\"cars\">2</td>"
           "<td data-field=\"winner\">2 Team 2</td></tr>",
       }) {
    EXPECT_NE(sheet.find(expected), std::string::npos) << expected;
  }

  // Race control's 60 s on car 1 hands Pro to car 3, second of the class on the line.
  decisions::Decisions decisions;
  decisions::Decision penalty;
  penalty.number = decisions.nextNumber();
  penalty.kind = decisions::Kind::kTimePenalty;
  penalty.car = 1;
  penalty.seconds = 60;
  std::string error;
  ASSERT_TRUE(decisions.add(penalty, &error)) << error;
  SheetOptions options;
  options.decisions = &decisions;
  const std::string penalised =
      withoutScripts(resultsSheet(testing::twoClassesRun(), kJournal, options));
  EXPECT_NE(penalised.find(
                "<td data-field=\"identifier\">Team 1</td><td data-field=\"class\">3 in Pro</td>"),
            std::string::npos);
  EXPECT_NE(penalised.find("<td data-field=\"winner\">3 Team 3</td>"), std::string::npos);

  // Without classes: no class cell, the classes' table hidden and empty.
  const std::string plain = withoutScripts(resultsSheet(testing::twoClassesRun(false), kJournal));
  EXPECT_EQ(plain.find("<td data-field=\"class\">"), std::string::npos);
  EXPECT_NE(plain.find("<body class=\"results\" data-session=\"time\" data-pits=\"false\">"),
            std::string::npos);
  EXPECT_NE(plain.find("<section id=\"classes\" hidden><h2>Classes</h2>"), std::string::npos);
}

}  // namespace
}  // namespace korvelin::page
