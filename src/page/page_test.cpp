#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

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
                                         {"korvelin-journal-20240501-100000.txt", "2024-05-01", 36070, "", true});
  EXPECT_EQ(json,
            "{\"format\":\"korvelin-standings\",\"version\":2,"
            "\"journal\":\"korvelin-journal-20240501-100000.txt\",\"date\":\"2024-05-01\","
            "\"title\":null,\"state\":\"running\",\"units\":\"english\",\"track_length\":0.5,\"elapsed\":70,"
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
  const std::string json = standingsJson(standings::computeStandings(model), {"j", "", 36700, "", true});
  EXPECT_NE(json.find("\"laps_list\":[60,60,60,120,200,60,60],"
                      "\"lap_flags\":[\"\",\"\",\"\",\"long\",\"resumed\",\"split\",\"split\"]"),
            std::string::npos)
      << json;
}

TEST(StandingsJsonTest, WaitingAndFinished) {
  run::RunModel model;
  EXPECT_NE(standingsJson(standings::computeStandings(model), {"", "", 5, "", true})
                .find("\"journal\":null,\"date\":null,\"title\":null,\"state\":\"waiting\",\"units\":\"metric\","
                      "\"track_length\":0,\"elapsed\":0,\"clock\":5,\"start_clock\":null"),
            std::string::npos);
  model.start(86000);
  model.press(3, 86100);
  model.finish(300);  // after midnight
  const std::string json = standingsJson(standings::computeStandings(model), {"j", "", 400, "", true});
  EXPECT_NE(json.find("\"state\":\"finished\""), std::string::npos);
  EXPECT_NE(json.find("\"elapsed\":700"), std::string::npos);
  EXPECT_NE(json.find("\"finish_clock\":300,"), std::string::npos);
  EXPECT_NE(json.find("\"running_since\":null"), std::string::npos);
}

// The document as a JSON parser reads it.
boost::json::object parsed(const std::string& json) {
  boost::system::error_code error;
  boost::json::value value = boost::json::parse(json, error);
  EXPECT_FALSE(error) << error.message() << "\n" << json;
  return value.is_object() ? value.as_object() : boost::json::object{};
}

TEST(StandingsJsonTest, NumbersReadBackAsTheSameValueAndNonFiniteOnesAreNull) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {72.34, "72.34"},
      {-0.05, "-0.05"},
      {36133.75, "36133.75"},
      {0.000001, "0.000001"},
      {1e-7, "1e-07"},
      {123456789012345.67, "123456789012345.67"},
      {3e38, "3e+38"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const auto& c : cases) {
    const std::string text = numberText(c.value);
    EXPECT_EQ(text, c.text);
    // A JSON number to the parser, and exactly the value to a correctly rounding reader (the
    // parser of Boost 1.81 is a few ulps off at 17 digits).
    const boost::json::value back = boost::json::parse(text);
    if (std::isfinite(c.value)) {
      EXPECT_TRUE(back.is_number()) << text;
      EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
    } else {
      EXPECT_TRUE(back.is_null()) << text;
    }
  }
}

TEST(StandingsJsonTest, EveryKindOfRunParsesWithItsFiguresAsNumbers) {
  struct Case {
    const char* name;
    float trackLength;
    run::Session session;
    std::vector<std::pair<int, float>> presses;
    bool finish;
    double bestSpeed;  // The first car's; -1 for null.
  };
  const run::Session timed{run::SessionKind::kTimedRace, 60, 0};
  const std::vector<Case> cases = {
      {"a negative length typed at key 7", -0.75f, {}, {{1, 36001}, {1, 36061}}, false, -1},
      {"a length near the largest single", 3e38f, {}, {{1, 36001}, {1, 36002}}, false, 1.08e42},
      {"a double press: a lap of no time has no speed",
       0.75f,
       {},
       {{1, 36001}, {1, 36001}},
       false,
       -1},
      {"a timed race past its flag, finished",
       1.2f,
       timed,
       {{1, 36001}, {2, 36001}, {1, 36061}, {2, 36061}, {3, 36070}},
       true,
       72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run::RunModel model;
    model.changeTrackLength(c.trackLength);
    model.chooseSession(c.session);
    model.changeIdentifier(1, "\"</script>\\\x81");
    model.start(36000);
    for (const auto& [car, clock] : c.presses) model.press(car, clock);
    if (c.finish) model.finish(36080);
    const std::string json = standingsJson(standings::computeStandings(model), {"j\"<", "", 36090, "", true});
    EXPECT_EQ(json.find_first_of("<>&\n"), std::string::npos) << json;
    const boost::json::object document = parsed(json);
    ASSERT_TRUE(document.contains("cars"));
    const boost::json::object& first = document.at("cars").as_array().at(0).as_object();
    if (c.bestSpeed < 0) {
      EXPECT_TRUE(first.at("best_speed").is_null());
    } else {
      EXPECT_NEAR(first.at("best_speed").to_number<double>(), c.bestSpeed, c.bestSpeed * 1e-6);
    }
    EXPECT_EQ(first.at("identifier").as_string(), "\"</script>\\\xc3\xbc");
    for (const boost::json::value& car : document.at("cars").as_array()) {
      for (const char* field : {"gap", "interval"}) {
        const boost::json::value& gap = car.as_object().at(field);
        if (!gap.is_null()) {
          EXPECT_GE(gap.to_number<double>(), 0) << field;
        }
      }
    }
  }
}

TEST(PagesTest, TheLivePageFollowsTheStreamAndTheResultsSheetHoldsItsData) {
  const std::string live = livePage();
  EXPECT_NE(live.find("<script id=\"korvelin-data\" type=\"application/json\">null</script>"),
            std::string::npos);
  EXPECT_NE(live.find("new EventSource(lastId ? \"events?lastEventId=\""), std::string::npos);
  // Nothing from elsewhere: no address outside the page, no file beside it.
  std::string scanned = live;
  const std::string svgNamespace = "\"http://www.w3.org/2000/svg\"";
  scanned.erase(scanned.find(svgNamespace), svgNamespace.size());
  EXPECT_EQ(scanned.find("http"), std::string::npos);
  EXPECT_EQ(live.find(" src="), std::string::npos);
  EXPECT_EQ(live.find(" href="), std::string::npos);
  EXPECT_NE(live.find("@media print"), std::string::npos);

  EXPECT_EQ(live.find("@KORVELIN_"), std::string::npos);
}

}  // namespace
}  // namespace korvelin::page
