/*
 * Checks the JSON that viewers receive and the live page that shows it. Tests drive a
 * run::RunModel through a session, its presses, pit marks and finish, let computeStandings work
 * out the standings, and compare what standingsJson or DocumentChanges::next writes from them.
 * Where escapes or member order matter the raw text is searched; elsewhere Boost.JSON parses it
 * first. Model clocks are seconds of the day, while totals, stint times and elapsed count from the
 * clock given to start. Units, entries and session go into the model before start.
 */
#include <gtest/gtest.h>

#include <array>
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
#include "support/two_classes.hpp"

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
  // Comparing the whole text fixes member order and the use of null as well as the values. Car 1's
  // lap runs from 36001 to 36061.5, so last is 60.5, while total counts from the start at 36000
  // and is 61.5; best_speed is 0.5 * 3600 / 60.5 = 29.752. Car 2 has pressed once, which begins a
  // lap but completes none, so its gap is null and gap_laps is 1.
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
            "\"finish_clock\":null,\"in_pit\":false,\"pit_since\":null,\"stops\":0,"
            "\"stint\":1,\"stint_out\":0,\"laps_list\":[60.5],\"lap_flags\":[\"\"],"
            "\"positions\":[1],\"stints\":[{\"stint\":1,\"driver\":null,\"out\":0,\"in\":null,"
            "\"pit_in\":false,\"time\":null,\"laps\":1,\"best\":60.5,\"average\":60.5,"
            "\"pit_time\":null}]},"
            "{\"position\":2,\"car\":2,\"identifier\":\"\",\"race_position\":2,"
            "\"best_position\":2,\"laps\":0,\"total\":null,\"last\":null,"
            "\"best\":null,\"best_lap\":null,\"average\":null,\"gap\":null,\"gap_laps\":1,"
            "\"interval\":null,\"interval_laps\":1,\"running_since\":36002,\"best_speed\":null,"
            "\"finished\":false,\"finish_clock\":null,\"in_pit\":false,\"pit_since\":null,"
            "\"stops\":0,\"stint\":1,\"stint_out\":0,\"laps_list\":[],\"lap_flags\":[],"
            "\"positions\":[],\"stints\":[{\"stint\":1,\"driver\":null,\"out\":0,\"in\":null,"
            "\"pit_in\":false,\"time\":null,\"laps\":0,\"best\":null,\"average\":null,"
            "\"pit_time\":null}]}]}");
}

TEST(StandingsJsonTest, SuspectLapsCarryTheirMarks) {
  run::RunModel model;
  model.start(36000);
  // Five presses make four laps: three of 60 s, then one of 120 s that is marked long beside them.
  for (const float clock : {36000.0f, 36060.0f, 36120.0f, 36180.0f, 36300.0f}) model.press(4, clock);
  model.resume();
  model.press(4, 36500);  // lap 5, through the outage
  model.press(4, 36620);  // lap 6 of two laps, split
  model.split(4);
  const std::string json = standingsJson(standings::computeStandings(model), {"j", "", 36700, "", true});
  // The lap from 36300 to 36500 is marked resumed rather than long, although its 200 s exceed the
  // long lap's 120. The split turns the last 120 s into two laps of 60, both marked, so six timed
  // laps become seven entries in each list.
  EXPECT_NE(json.find("\"laps_list\":[60,60,60,120,200,60,60],"
                      "\"lap_flags\":[\"\",\"\",\"\",\"long\",\"resumed\",\"split\",\"split\"]"),
            std::string::npos)
      << json;
}

// A car in the pit lane: its timer's start, its stops and its stints, the stop's lap marked pit.
TEST(StandingsJsonTest, ACarInThePitLaneCarriesItsTimerAndItsStints) {
  run::RunModel model;
  model.start(36000);
  model.press(2, 36010);
  model.press(2, 36070);
  model.enterPit(2, 36100);
  model.press(2, 36110.5f);  // the line crossed in the pit lane
  model.leavePit(2, 36140.25f);
  model.press(2, 36200);
  model.enterPit(2, 36230);
  const std::string json = standingsJson(standings::computeStandings(model), {"j", "", 36245, "", true});
  // A stop counts from its entry: stops is already 2 while the second is still open, but stint
  // stays 2 until the car leaves. The timer starts at the second entry, and stint_out is the first
  // exit, 36140.25 - 36000.
  EXPECT_NE(json.find("\"in_pit\":true,\"pit_since\":36230,\"stops\":2,\"stint\":2,"
                      "\"stint_out\":140.25,"),
            std::string::npos)
      << json;
  // The first stop marks two laps, since the line was crossed during it: 36070 to 36110.5 holds
  // the entry and 36110.5 to 36200 the exit. The second entry falls in a lap still running, which
  // has no element yet.
  EXPECT_NE(json.find("\"lap_flags\":[\"\",\"pit\",\"pit\"]"), std::string::npos) << json;
  // Laps marked pit count in a stint's laps but not in its best or average: stint 1 keeps 60
  // although its pit lap took 40.5 s, and stint 2, whose one lap is marked, has null for both.
  // pit_time is 140.25 - 100 = 40.25 for the first stop and null for the one not yet left.
  EXPECT_NE(json.find("\"stints\":[{\"stint\":1,\"driver\":null,\"out\":0,\"in\":100,"
                      "\"pit_in\":true,\"time\":100,\"laps\":2,\"best\":60,\"average\":60,"
                      "\"pit_time\":40.25},"
                      "{\"stint\":2,\"driver\":null,\"out\":140.25,\"in\":230,"
                      "\"pit_in\":true,\"time\":89.75,\"laps\":1,\"best\":null,\"average\":null,"
                      "\"pit_time\":null}]"),
            std::string::npos)
      << json;
}

// A team race's breaches of its rules, and each stint's driver.
TEST(StandingsJsonTest, ATeamRaceListsItsBreachesOfItsRules) {
  namespace json = boost::json;
  run::RunModel model;
  std::array<run::Entry, run::kCars> entries{};
  // The drivers stand in the order they are to drive; no later call names who is in the car.
  entries[0] = {"Vitesse & Fils", "", {"Ana", "Ben"}};
  run::RaceRules rules;
  rules.minimumPitSeconds = 60;
  model.chooseEvent("Enduro", entries, rules);
  model.chooseSession({run::SessionKind::kTimedRace, 300, 0});
  model.start(36000);
  model.press(1, 36010);
  model.enterPit(1, 36100);
  model.leavePit(1, 36130.5f);  // 29.5 s short of the minute
  model.press(1, 36200);
  model.finish(36400);
  const json::value document =
      json::parse(standingsJson(standings::computeStandings(model), {"j", "", 36400, "", true}));
  const json::array& breaches = document.at("breaches").as_array();
  // An assertion that ends the test, because the next check reads element 0.
  ASSERT_EQ(breaches.size(), 1u);
  // Both sides are parsed values, so spacing and member order play no part. The breach belongs to
  // the stint that the stop ended, hence Ana and stint 1, and its from and to count from the start
  // at 36000.
  EXPECT_EQ(breaches[0], json::parse(R"({"kind": "short_stop", "car": 1, "team": "Vitesse & Fils",
      "driver": "Ana", "stint": 1, "from": 100, "to": 130.5, "time": 30.5, "limit": 60,
      "by": 29.5, "stops": null, "required": null})"));
  const json::object& car = document.at("cars").as_array().at(0).as_object();
  // Leaving the pit lane began the second stint, which takes the second driver of the entry.
  EXPECT_EQ(car.at("stints").as_array().at(1).at("driver").as_string(), "Ben");
}

TEST(StandingsJsonTest, TheDayItIsOneRunOfOnlyWithTheDaysProgramme) {
  run::RunModel model;
  const standings::Standings standings = standings::computeStandings(model);
  const boost::json::object alone =
      boost::json::parse(standingsJson(standings, {"", "", 5, "", true})).as_object();
  EXPECT_FALSE(alone.contains("meeting"));
  struct Case {
    DayInfo day;
    const char* expected;
  };
  // Giving a DayInfo is what brings the member in, even one of empty strings: those become null
  // and the sheet's address is still there.
  const Case cases[] = {
      {{"Club day", "Senior heat 2", "Senior final"},
       R"({"name": "Club day", "on": "Senior heat 2", "next": "Senior final", "sheet": "/meeting"})"},
      {{"", "", ""}, R"({"name": null, "on": null, "next": null, "sheet": "/meeting"})"},
  };
  for (const Case& c : cases) {
    const boost::json::object document =
        boost::json::parse(standingsJson(standings, {"", "", 5, "", true, c.day})).as_object();
    EXPECT_EQ(document.at("meeting"), boost::json::parse(c.expected)) << c.expected;
  }
}

TEST(StandingsJsonTest, WaitingAndFinished) {
  run::RunModel model;
  // Before start the elapsed time is 0 and the start clock null, though the document already
  // carries a clock of 5.
  EXPECT_NE(standingsJson(standings::computeStandings(model), {"", "", 5, "", true})
                .find("\"journal\":null,\"date\":null,\"title\":null,\"state\":\"waiting\",\"units\":\"metric\","
                      "\"track_length\":0,\"elapsed\":0,\"clock\":5,\"start_clock\":null"),
            std::string::npos);
  model.start(86000);
  model.press(3, 86100);
  model.finish(300);  // after midnight
  const std::string json = standingsJson(standings::computeStandings(model), {"j", "", 400, "", true});
  EXPECT_NE(json.find("\"state\":\"finished\""), std::string::npos);
  // The run crosses midnight: 400 s from 86000 to 86400 and 300 more to the finish make 700. The
  // document's own clock of 400 would give 800, so elapsed stands still once the run is finished.
  EXPECT_NE(json.find("\"elapsed\":700"), std::string::npos);
  EXPECT_NE(json.find("\"finish_clock\":300,"), std::string::npos);
  EXPECT_NE(json.find("\"running_since\":null"), std::string::npos);
}

// The document as a JSON parser reads it.
boost::json::object parsed(const std::string& json) {
  // With an error code the parser reports a failure instead of throwing, so the expectation can
  // print the text that failed.
  boost::system::error_code error;
  boost::json::value value = boost::json::parse(json, error);
  EXPECT_FALSE(error) << error.message() << "\n" << json;
  // Anything but an object comes back as an empty one, and the caller's assertion on "cars" then
  // ends the test before a member is read.
  return value.is_object() ? value.as_object() : boost::json::object{};
}

// The expected texts fix the notation too: 0.000001 is written out, 1e-7 takes an exponent. JSON
// has no number for infinity or NaN, so these become null.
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
    // Only finite values are read back, since NaN equals nothing, itself included, and "null" is
    // no number to strtod.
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
  // The speeds are length * 3600 / lap: 1.2 in 60 s gives 72, and 3e38 in 1 s gives 1.08e42, which
  // is beyond a float and so needs a double. A negative length or a lap of 0 s must give null.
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
    // A closing script tag tests the escaping, and the byte 0x81, not valid UTF-8 by itself, must
    // come out as the two bytes c3 bc.
    model.changeIdentifier(1, "\"</script>\\\x81");
    model.start(36000);
    for (const auto& [car, clock] : c.presses) model.press(car, clock);
    if (c.finish) model.finish(36080);
    const std::string json = standingsJson(standings::computeStandings(model), {"j\"<", "", 36090, "", true});
    // The journal's name holds a quote and an angle bracket as well, so this covers the document's
    // own strings and the cars' together.
    EXPECT_EQ(json.find_first_of("<>&\n"), std::string::npos) << json;
    const boost::json::object document = parsed(json);
    ASSERT_TRUE(document.contains("cars"));
    const boost::json::object& first = document.at("cars").as_array().at(0).as_object();
    if (c.bestSpeed < 0) {
      EXPECT_TRUE(first.at("best_speed").is_null());
    } else {
      // The tolerance is relative, because the track length is a float: 1.2f is not exactly 1.2,
      // and near 1e42 no fixed margin would serve.
      EXPECT_NEAR(first.at("best_speed").to_number<double>(), c.bestSpeed, c.bestSpeed * 1e-6);
    }
    EXPECT_EQ(first.at("identifier").as_string(), "\"</script>\\\xc3\xbc");
    for (const boost::json::value& car : document.at("cars").as_array()) {
      for (const char* field : {"gap", "interval"}) {
        const boost::json::value& gap = car.as_object().at(field);
        // A gap may be null, as for the leader or a car whole laps behind; one given in seconds
        // must not be negative.
        if (!gap.is_null()) {
          EXPECT_GE(gap.to_number<double>(), 0) << field;
        }
      }
    }
  }
}

TEST(StandingsJsonTest, ClassesOnTrackGiveEachCarItsPlaceInClassAndEachClassItsWinner) {
  namespace json = boost::json;
  const std::string text = standingsJson(standings::computeStandings(testing::twoClassesRun()),
                                         {"j", "", 36330, "", true});
  // The ampersand of "Am & Co" stands escaped for the page's script element.
  EXPECT_NE(text.find("\"classes\":[{\"name\":\"Pro\",\"cars\":3,\"winner\":1},"
                      "{\"name\":\"Am \\u0026 Co\",\"cars\":2,\"winner\":2}],\"cars\":["),
            std::string::npos)
      << text;
  const json::value document = json::parse(text);
  const json::array& cars = document.at("cars").as_array();
  ASSERT_EQ(cars.size(), 5u);
  // Each row is the car, its place overall and its place in class: {3, 3, 2} is car 3, third
  // overall and second of its class.
  const int expected[][3] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 2}, {4, 4, 2}, {5, 5, 3}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cars[i].at("car").as_int64(), expected[i][0]);
    EXPECT_EQ(cars[i].at("position").as_int64(), expected[i][1]);
    EXPECT_EQ(cars[i].at("class_position").as_int64(), expected[i][2]);
  }
  EXPECT_EQ(cars[1].at("class").as_string(), "Am & Co");
  // The flag and what is to go stay the run's.
  EXPECT_EQ(document.at("winner").as_int64(), 1);
  EXPECT_EQ(document.at("flag").as_string(), "ended");

  // Without classes the document has neither member.
  const std::string plain = standingsJson(
      standings::computeStandings(testing::twoClassesRun(false)), {"j", "", 36330, "", true});
  // The bare word also catches "classes" and "class_position".
  EXPECT_EQ(plain.find("class"), std::string::npos) << plain;
}

TEST(StandingsJsonTest, AClassWinnerComesInTheChangeThatMakesIt) {
  run::RunModel model;
  std::array<run::Entry, run::kCars> entries{};
  entries[0] = {"Red", "Pro", {}};
  entries[1] = {"Blue", "Am", {}};
  model.chooseEvent("", entries, {});
  // In a race of one lap, a car's second press both completes its lap and takes the flag.
  model.chooseSession({run::SessionKind::kLapRace, 0, 1});
  model.start(36000);
  model.press(1, 36000);
  model.press(2, 36000);
  // Each call of next compares with the document of the call before, so one object must serve the
  // whole test and the calls must follow the presses.
  DocumentChanges changes;
  const std::string first =
      changes.next(standings::computeStandings(model), {"j", "", 36001, "", true});
  EXPECT_NE(first.find("\"classes\":[{\"name\":\"Pro\",\"cars\":1,\"winner\":null}"),
            std::string::npos)
      << first;
  model.press(1, 36060);
  const std::string flag =
      changes.next(standings::computeStandings(model), {"j", "", 36061, "", true});
  // Red's lap ends the race for Pro alone; Blue has not crossed yet, so Am's winner stays null.
  // The member is sent whole, with both classes, though just one of them changed.
  EXPECT_NE(flag.find("\"classes\":[{\"name\":\"Pro\",\"cars\":1,\"winner\":1},"
                      "{\"name\":\"Am\",\"cars\":1,\"winner\":null}]"),
            std::string::npos)
      << flag;
  model.press(2, 36070);
  const std::string second =
      changes.next(standings::computeStandings(model), {"j", "", 36071, "", true});
  EXPECT_NE(second.find("{\"name\":\"Am\",\"cars\":1,\"winner\":2}"), std::string::npos) << second;
}

TEST(PagesTest, TheLivePageFollowsTheStreamAndTheResultsSheetHoldsItsData) {
  const std::string live = livePage();
  // The page is served with null for its data, so what it shows must come from the stream.
  EXPECT_NE(live.find("<script id=\"korvelin-data\" type=\"application/json\">null</script>"),
            std::string::npos);
  EXPECT_NE(live.find("new EventSource(lastId ? \"events?lastEventId=\""), std::string::npos);
  // Nothing from elsewhere: no address outside the page, no file beside it.
  std::string scanned = live;
  const std::string svgNamespace = "\"http://www.w3.org/2000/svg\"";
  // The SVG namespace is a name that browsers do not fetch, so one occurrence is cut before the
  // search for "http". The page must contain it, since erase throws when find returns npos.
  scanned.erase(scanned.find(svgNamespace), svgNamespace.size());
  EXPECT_EQ(scanned.find("http"), std::string::npos);
  // The leading space limits the match to attributes in markup, leaving a script's own ".src" or
  // ".href" alone.
  EXPECT_EQ(live.find(" src="), std::string::npos);
  EXPECT_EQ(live.find(" href="), std::string::npos);
  EXPECT_NE(live.find("@media print"), std::string::npos);

  EXPECT_EQ(live.find("@KORVELIN_"), std::string::npos);
}

}  // namespace
}  // namespace korvelin::page
