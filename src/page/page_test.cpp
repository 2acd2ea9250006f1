#include <gtest/gtest.h>

#include <string>

#include "page/pages.hpp"
#include "page/standings_json.hpp"
#include "run/run.hpp"
#include "standings/standings.hpp"

namespace korvelin::page {
namespace {

TEST(StandingsJsonTest, TheWholeDocumentOfASmallRun) {
  run::RunModel model;
  model.chooseUnits(run::Units::kEnglish);
  model.changeTrackLength(0.5f);
  model.changeIdentifier(1, "A\"<b>\\");
  model.chooseSession({run::SessionKind::kLapRace, 0, 10});
  model.start(36000);
  model.press(1, 36001);
  model.press(2, 36002);
  model.press(1, 36061.5f);
  const std::string json = standingsJson(standings::computeStandings(model),
                                         {"korvelin-journal-20240501-100000.txt", "2024-05-01", 36070});
  EXPECT_EQ(json,
            "{\"format\":\"korvelin-standings\",\"version\":2,"
            "\"journal\":\"korvelin-journal-20240501-100000.txt\",\"date\":\"2024-05-01\","
            "\"state\":\"running\",\"units\":\"english\",\"track_length\":0.5,\"elapsed\":70,"
            "\"clock\":36070,\"start_clock\":36000,\"finish_clock\":null,"
            "\"session\":{\"kind\":\"laps\",\"length\":\"10laps\",\"seconds\":null,\"laps\":10},"
            "\"flag\":\"green\",\"laps_to_go\":9,\"time_to_go\":null,\"winner\":null,\"cars\":["
            "{\"position\":1,\"car\":1,\"identifier\":\"A\\\"\\u003cb\\u003e\\\\\","
            "\"race_position\":1,\"best_position\":1,\"laps\":1,"
            "\"total\":61.5,\"last\":60.5,\"best\":60.5,\"best_lap\":1,\"average\":60.5,"
            "\"gap\":null,\"gap_laps\":0,\"interval\":null,\"interval_laps\":0,"
            "\"running_since\":36061.5,\"best_speed\":29.752,\"finished\":false,"
            "\"finish_clock\":null,\"laps_list\":[60.5],\"lap_flags\":[\"\"],"
            "\"positions\":[1]},"
            "{\"position\":2,\"car\":2,\"identifier\":\"\",\"race_position\":2,"
            "\"best_position\":2,\"laps\":0,\"total\":null,\"last\":null,"
            "\"best\":null,\"best_lap\":null,\"average\":null,\"gap\":null,\"gap_laps\":1,"
            "\"interval\":null,\"interval_laps\":1,\"running_since\":36002,\"best_speed\":null,"
            "\"finished\":false,\"finish_clock\":null,\"laps_list\":[],\"lap_flags\":[],"
            "\"positions\":[]}]}");
}

TEST(StandingsJsonTest, SuspectLapsCarryTheirMarks) {
  run::RunModel model;
  model.start(36000);
  for (const float clock : {36000.0f, 36060.0f, 36120.0f, 36180.0f, 36300.0f}) model.press(4, clock);
  model.resume();
  model.press(4, 36500);  // lap 5, through the outage
  model.press(4, 36620);  // lap 6 of two laps, split
  model.split(4);
  const std::string json = standingsJson(standings::computeStandings(model), {"j", "", 36700});
  EXPECT_NE(json.find("\"laps_list\":[60,60,60,120,200,60,60],"
                      "\"lap_flags\":[\"\",\"\",\"\",\"long\",\"resumed\",\"split\",\"split\"]"),
            std::string::npos)
      << json;
}

TEST(StandingsJsonTest, WaitingAndFinished) {
  run::RunModel model;
  EXPECT_NE(standingsJson(standings::computeStandings(model), {"", "", 5}).find(
                "\"journal\":null,\"date\":null,\"state\":\"waiting\",\"units\":\"metric\","
                "\"track_length\":0,\"elapsed\":0,\"clock\":5,\"start_clock\":null"),
            std::string::npos);
  model.start(86000);
  model.press(3, 86100);
  model.finish(300);  // after midnight
  const std::string json = standingsJson(standings::computeStandings(model), {"j", "", 400});
  EXPECT_NE(json.find("\"state\":\"finished\""), std::string::npos);
  EXPECT_NE(json.find("\"elapsed\":700"), std::string::npos);
  EXPECT_NE(json.find("\"finish_clock\":300,"), std::string::npos);
  EXPECT_NE(json.find("\"running_since\":null"), std::string::npos);
}

TEST(PagesTest, TheLivePageFollowsTheStreamAndTheResultsSheetHoldsItsData) {
  const std::string live = livePage();
  EXPECT_NE(live.find("<script id=\"korvelin-data\" type=\"application/json\">null</script>"),
            std::string::npos);
  EXPECT_NE(live.find("new EventSource(\"events\")"), std::string::npos);
  // Nothing from elsewhere: no address outside the page, no file beside it.
  std::string scanned = live;
  const std::string svgNamespace = "\"http://www.w3.org/2000/svg\"";
  scanned.erase(scanned.find(svgNamespace), svgNamespace.size());
  EXPECT_EQ(scanned.find("http"), std::string::npos);
  EXPECT_EQ(live.find(" src="), std::string::npos);
  EXPECT_EQ(live.find(" href="), std::string::npos);
  EXPECT_NE(live.find("@media print"), std::string::npos);

  const std::string results = resultsPage("{\"cars\":[]}");
  EXPECT_NE(results.find("type=\"application/json\">{\"cars\":[]}</script>"), std::string::npos);
  EXPECT_EQ(results.find("@KORVELIN_DATA@"), std::string::npos);
}

}  // namespace
}  // namespace korvelin::page
