// The event stream's changes: applied in turn to the first document, each gives the document
// of its moment, and each is as large as its press, not as the race.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <functional>
#include <string>
#include <vector>

#include "page/standings_json.hpp"
#include "run/run.hpp"
#include "standings/standings.hpp"
#include "support/standings_change.hpp"

namespace korvelin::page {
namespace {

DocumentInfo at(float clock) { return {"korvelin-journal-20240501-100000.txt", "2024-05-01", clock, ""}; }

TEST(DocumentChangesTest, EachChangeAppliedGivesTheNextDocument) {
  run::RunModel model;
  model.chooseUnits(run::Units::kMetric);
  model.changeTrackLength(0.75f);
  model.chooseSession({run::SessionKind::kLapRace, 0, 4});
  model.start(36000);
  DocumentChanges changes;
  changes.next(standings::computeStandings(model), at(36000));
  boost::json::value held = boost::json::parse(standingsJson(standings::computeStandings(model), at(36000)));

  // Each step's operation on the run, then the change checked against the whole document.
  struct Step {
    const char* what;
    std::function<void()> operation;
  };
  const std::vector<Step> steps = {
      {"a first car", [&] { model.press(1, 36001); }},
      {"a second car", [&] { model.press(2, 36002); }},
      {"car 1's first lap", [&] { model.press(1, 36041); }},
      {"car 2 passes: the order changes", [&] { model.press(2, 36040.5f); }},
      {"a press taken back: the order back", [&] { model.withdraw(2); }},
      {"car 2's lap again", [&] { model.press(2, 36041.5f); }},
      {"a lap split at its midpoint", [&] { model.split(2); }},
      {"a name changed", [&] { model.changeIdentifier(1, "Kart <14>"); }},
      {"car 1 into the pit lane: its stop and its timer", [&] { model.enterPit(1, 36050); }},
      {"its exit: a second stint", [&] { model.leavePit(1, 36060); }},
      {"the exit taken back", [&] { model.withdrawPitMark(1); }},
      {"out again", [&] { model.leavePit(1, 36062.5f); }},
      {"the leader's last laps: white then chequered flag",
       [&] {
         model.press(1, 36081);
         model.press(1, 36121);
       }},
      {"the finish", [&] { model.press(1, 36161); }},
      {"F10", [&] { model.finish(36170); }},
  };
  float clock = 36000;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.operation();
    clock += 1.5f;
    const standings::Standings now = standings::computeStandings(model);
    const std::string change = changes.next(now, at(clock));
    EXPECT_NE(change.find("\"format\":\"korvelin-standings-change\""), std::string::npos);
    EXPECT_EQ(change.find('<'), std::string::npos) << change;
    held = support::applyMessage(held, change);
    EXPECT_EQ(held, boost::json::parse(standingsJson(now, at(clock)))) << change;
  }
  // Nothing changed but the clock: only the clock's fields.
  const std::string still = changes.next(standings::computeStandings(model), at(clock + 1));
  EXPECT_EQ(still.find("\"cars\""), std::string::npos) << still;
  EXPECT_EQ(still.find("\"order\""), std::string::npos) << still;
}

// Hour 24 of eight cars: a press changes a few fields and adds one lap, a few hundred bytes,
// whatever the length of the lists.
TEST(DocumentChangesTest, APressLateInALongRaceIsAFewHundredBytes) {
  run::RunModel model;
  model.chooseSession({run::SessionKind::kTimedRace, 86400, 0});
  model.start(0);
  for (int lap = 0; lap < 2000; ++lap) {
    for (int car = 1; car <= 8; ++car) model.press(car, static_cast<float>(lap * 40 + car));
  }
  DocumentChanges changes;
  changes.next(standings::computeStandings(model), at(80001));
  model.press(3, 80003.5f);
  const std::string change = changes.next(standings::computeStandings(model), at(80004));
  EXPECT_LT(change.size(), 1000u) << change;
  EXPECT_NE(change.find("\"laps_list\":{\"from\":1999,\"add\":[40.5]}"), std::string::npos) << change;

  // A stop late in the race: the stint it ends and the one it begins, not every stint.
  for (int stop = 0; stop < 20; ++stop) {
    model.enterPit(5, static_cast<float>(60000 + stop * 1000));
    model.leavePit(5, static_cast<float>(60030 + stop * 1000));
  }
  changes.next(standings::computeStandings(model), at(80005));
  model.enterPit(5, 80010);
  const std::string stop = changes.next(standings::computeStandings(model), at(80011));
  EXPECT_LT(stop.size(), 1000u) << stop;
  EXPECT_NE(stop.find("\"stints\":{\"from\":20,\"add\":[{\"stint\":21,"), std::string::npos) << stop;
}

}  // namespace
}  // namespace korvelin::page
