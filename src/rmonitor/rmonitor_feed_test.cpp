#include "rmonitor/rmonitor_feed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rmonitor/rmonitor_records.hpp"
#include "support/rmonitor_reader.hpp"
#include "support/two_classes.hpp"

namespace korvelin::rmonitor {
namespace {

using testing::RmonitorScoreboard;

TEST(RmonitorRecordsTest, EachRecordAsTheProtocolWritesIt) {
  EXPECT_EQ(heartbeatRecord(14, 765, 13 * 3600 + 34 * 60 + 23, 587, "Green"),
            "$F,14,\"00:12:45\",\"13:34:23\",\"00:09:47\",\"Green \"\r\n");
  EXPECT_EQ(heartbeatRecord(9999, 0, 0, 0, ""), "$F,9999,\"00:00:00\",\"00:00:00\",\"00:00:00\",\"      \"\r\n");
  EXPECT_EQ(competitorRecord("12", "12", 0, "", "Kart 14", "", 1),
            "$A,\"12\",\"12\",0,\"\",\"Kart 14\",\"\",1\r\n");
  EXPECT_EQ(extendedCompetitorRecord("3", "3", 1, "", "Blue", "", ""),
            "$COMP,\"3\",\"3\",1,\"\",\"Blue\",\"\",\"\"\r\n");
  EXPECT_EQ(runRecord(5, "Friday free practice"), "$B,5,\"Friday free practice\"\r\n");
  EXPECT_EQ(classRecord(1, "All"), "$C,1,\"All\"\r\n");
  EXPECT_EQ(settingRecord("TRACKLENGTH", "2.500"), "$E,\"TRACKLENGTH\",\"2.500\"\r\n");
  EXPECT_EQ(racePositionRecord(3, "1", 14, 4367872), "$G,3,\"1\",14,\"01:12:47.872\"\r\n");
  EXPECT_EQ(racePositionRecord(10, "8", std::nullopt, 0), "$G,10,\"8\",,\"00:00:00.000\"\r\n");
  EXPECT_EQ(bestLapPositionRecord(2, "1", 3, 137872), "$H,2,\"1\",3,\"00:02:17.872\"\r\n");
  EXPECT_EQ(initRecord(59768000, "12 jan 01"), "$I,\"16:36:08.000\",\"12 jan 01\"\r\n");
  EXPECT_EQ(passingRecord("1", 123826, 6137672), "$J,\"1\",\"00:02:03.826\",\"01:42:17.672\"\r\n");
  // No escape in the protocol: what would end a field or a record is replaced.
  EXPECT_EQ(quoted("A \"B\", C\r\n"), "\"A 'B'; C  \"");
}

// A run whose every change goes to the feed and whose every record goes to a scoreboard.
class FeedRun {
 public:
  explicit FeedRun(run::Session session) {
    model.chooseSession(session);
    model.changeTrackLength(0.75f);
    model.changeIdentifier(1, "Kart 14");
    model.changeIdentifier(2, "K\x81hn, J");  // code page 437's u with diaeresis
    model.changeIdentifier(5, "Spare");
    update(35990);
  }
  void start(float clock) {
    model.start(clock);
    update(clock);
  }
  void press(int car, float clock) {
    ASSERT_TRUE(model.press(car, clock));
    update(clock);
  }
  void withdraw(int car, float clock) {
    ASSERT_TRUE(model.withdraw(car));
    update(clock);
  }
  void update(float clock) {
    const std::string records = feed.update(model, {journal, "2024-05-01", clock, title});
    ASSERT_TRUE(board.take(records)) << board.error();
    sent += records;
  }

  run::RunModel model;
  Feed feed;
  RmonitorScoreboard board;
  std::string journal = "korvelin-journal-20240501-100000.txt";
  std::string title;
  std::string sent;
};

// What a scoreboard must show of one car, worked out by hand from the presses, as the
// protocol writes the times.
struct BoardCar {
  const char* car;
  int racePosition;
  int bestPosition;
  std::optional<int> laps;
  std::optional<int> bestLap;
  const char* best;
  const char* total;
  const char* lastLap = "";  ///< Of the latest passing, and its race time.
  const char* passingTotal = "";
};

void expectBoard(const RmonitorScoreboard& board, const std::vector<BoardCar>& cars) {
  for (const BoardCar& want : cars) {
    SCOPED_TRACE(std::string("car ") + want.car);
    ASSERT_EQ(board.competitors().count(want.car), 1u);
    const testing::RmonitorCompetitor& c = board.competitors().at(want.car);
    EXPECT_EQ(c.racePosition, want.racePosition);
    EXPECT_EQ(c.bestPosition, want.bestPosition);
    EXPECT_EQ(c.laps, want.laps);
    EXPECT_EQ(c.bestLap, want.bestLap);
    EXPECT_EQ(c.bestTime, want.best);
    EXPECT_EQ(c.totalTime, want.total);
    EXPECT_EQ(c.lastLapTime, want.lastLap);
    EXPECT_EQ(c.lastPassingTotal, want.passingTotal);
  }
}

TEST(RmonitorFeedTest, EqualLapsAreEqualToTheHundredthLateInTheDay) {
  // At 19:26:40 a single is up to 4 ms off its hundredth: 4.03 s from each car's own start,
  // which single precision makes 4.03125 for car 1 and 4.0234375 for car 2.
  FeedRun r({});
  r.start(70000);
  r.press(1, 70000.5f);
  r.press(2, 70001.27f);
  r.press(1, 70004.53f);
  r.press(2, 70005.3f);
  const std::string lap = "\"00:00:04.030\"";
  EXPECT_NE(r.sent.find("$J,\"1\"," + lap + ",\"00:00:04.530\"\r\n"), std::string::npos) << r.sent;
  EXPECT_NE(r.sent.find("$J,\"2\"," + lap + ",\"00:00:05.300\"\r\n"), std::string::npos) << r.sent;
  // Equal best laps: the one set first is ahead.
  EXPECT_NE(r.sent.find("$H,1,\"1\",1," + lap), std::string::npos) << r.sent;
  EXPECT_NE(r.sent.find("$H,2,\"2\",1," + lap), std::string::npos) << r.sent;
}

// The fields of each record of a kind in text, in the order sent.
std::vector<std::vector<std::string>> recordsOf(const std::string& text, const std::string& kind) {
  std::vector<std::vector<std::string>> records;
  for (std::size_t at = text.find(kind + ","); at != std::string::npos; at = text.find(kind + ",", at + 1)) {
    std::vector<std::string> fields;
    const std::string line = text.substr(at, text.find("\r\n", at) - at);
    for (std::size_t from = kind.size() + 1; from <= line.size();) {
      const std::size_t comma = std::min(line.find(',', from), line.size());
      fields.push_back(line.substr(from, comma - from));
      from = comma + 1;
    }
    records.push_back(fields);
  }
  return records;
}

// Two crossings that reach the feed in one update (one read of the journal) go out in the order
// they crossed, not by car; each passing's total is its time since the start; the time to go
// of a heartbeat at a fraction of a second is rounded up.
TEST(RmonitorFeedTest, PassingsInTheirOrderWithTheirTotalsAndTheTimeToGoRoundedUp) {
  FeedRun r({run::SessionKind::kTimedRace, 60, 0});
  r.start(36000);
  const std::size_t before = r.sent.size();
  ASSERT_TRUE(r.model.press(2, 36001.25f));
  ASSERT_TRUE(r.model.press(1, 36001.5f));
  r.update(36002);
  ASSERT_TRUE(r.model.press(1, 36031.5f));
  ASSERT_TRUE(r.model.press(2, 36031.75f));
  r.update(36032);
  const auto passings = recordsOf(r.sent.substr(before), "$J");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"\"2\"", "\"00:00:01.250\""},
      {"\"1\"", "\"00:00:01.500\""},
      {"\"1\"", "\"00:00:31.500\""},
      {"\"2\"", "\"00:00:31.750\""}};
  ASSERT_EQ(passings.size(), want.size()) << r.sent;
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(passings[i].size(), 3u) << i;
    EXPECT_EQ(passings[i][0], want[i].first) << i;
    EXPECT_EQ(passings[i][2], want[i].second) << i;
  }
  EXPECT_EQ(passings[2][1], "\"00:00:30.000\"");
  EXPECT_EQ(passings[3][1], "\"00:00:30.500\"");

  for (const auto& [clock, toGo] : std::vector<std::pair<float, std::string>>{
           {36000.4f, "\"00:01:00\""}, {36010.5f, "\"00:00:50\""}, {36059.99f, "\"00:00:01\""},
           {36060, "\"00:00:00\""}}) {
    const auto beat = recordsOf(r.feed.heartbeat(clock), "$F");
    ASSERT_EQ(beat.size(), 1u) << clock;
    EXPECT_EQ(beat[0][1], toGo) << clock;
  }
}

TEST(RmonitorFeedTest, EveryPressIsAPassingAndTheBoardFollowsTheStandings) {
  FeedRun r({run::SessionKind::kLapRace, 0, 3});
  // Before the first run: the named cars as competitors, and no heartbeat.
  EXPECT_EQ(r.board.competitors().size(), 3u);
  EXPECT_EQ(r.feed.heartbeat(36000), "");
  r.start(36000);
  const float presses[][2] = {{1, 36001},    {2, 36002},    {3, 36003},    {1, 36061.25f},
                              {2, 36060.5f}, {3, 36080},    {2, 36119.75f}, {1, 36121},
                              {3, 36160},    {1, 36180.5f}, {2, 36181},    {3, 36240}, {1, 36240.5f}};
  int passings = 0;
  for (const auto& p : presses) {
    const std::string before = r.sent;
    r.press(static_cast<int>(p[0]), p[1]);
    const std::string records = r.sent.substr(before.size());
    // Car 1's press after its finish counts for nothing: no passing.
    const bool counts = !(p[0] == 1 && p[1] == 36240.5f);
    EXPECT_EQ(records.find("$J,") != std::string::npos, counts) << records;
    passings += counts ? 1 : 0;
  }
  // Car 1: laps of 60.25, 59.75 and 59.5 s, first past the flag at 180.5 s; car 2: 58.5,
  // 59.25, 61.25 s, home at 181 s; car 3: 77, 80, 80 s, home at 240 s. Car 2 has the best lap.
  expectBoard(r.board,
              {{"1", 1, 2, 3, 3, "00:00:59.500", "00:03:00.500", "00:00:59.500", "00:03:00.500"},
               {"2", 2, 1, 3, 1, "00:00:58.500", "00:03:01.000", "00:01:01.250", "00:03:01.000"},
               {"3", 3, 3, 3, 1, "00:01:17.000", "00:04:00.000", "00:01:20.000", "00:04:00.000"},
               {"5", 4, 4, std::nullopt, std::nullopt, "00:00:00.000", "00:00:00.000"}});
  int received = 0;
  for (const auto& [registration, c] : r.board.competitors()) received += c.passings;
  EXPECT_EQ(received, passings);

  // Car 1 won the three laps, car 2 finished behind; the flag is out.
  EXPECT_EQ(r.board.competitors().at("1").racePosition, 1);
  EXPECT_EQ(r.board.competitors().at("2").racePosition, 2);
  EXPECT_EQ(r.board.competitors().at("2").lastName, "K\xC3\xBChn; J");
  // Car 5 has a name and no press: a competitor after the others, without laps.
  EXPECT_EQ(r.board.competitors().at("5").racePosition, 4) << r.sent;
  EXPECT_FALSE(r.board.competitors().at("5").laps.has_value());
  const std::string heartbeat = r.feed.heartbeat(36241);
  EXPECT_EQ(heartbeat, "$F,0,\"00:00:00\",\"10:04:01\",\"00:04:01\",\"Finish\"\r\n");
}

TEST(RmonitorFeedTest, AClientThatConnectsMidRaceGetsTheWholeState) {
  FeedRun r({run::SessionKind::kTimedRace, 1200, 0});
  r.start(36000);
  r.press(1, 36001);
  r.press(2, 36002);
  r.press(2, 36060);
  r.press(1, 36062.5f);
  r.press(2, 36119);
  RmonitorScoreboard late;
  ASSERT_TRUE(late.take(r.feed.greeting(36130))) << late.error();
  // Car 2 leads with laps of 58 and 59 s, car 1 has one of 61.5 s; a late board gets the
  // positions and no passing.
  expectBoard(late,
              {{"1", 2, 2, 1, 1, "00:01:01.500", "00:01:02.500"},
               {"2", 1, 1, 2, 1, "00:00:58.000", "00:01:59.000"},
               {"5", 3, 3, std::nullopt, std::nullopt, "00:00:00.000", "00:00:00.000"}});
  EXPECT_EQ(late.competitors().size(), 3u);  // Cars 1, 2 and the named car 5.
  EXPECT_EQ(late.run(), "Race 20min");
  EXPECT_EQ(late.settings().at("TRACKLENGTH"), "0.750");
  ASSERT_TRUE(late.heartbeat().has_value());
  EXPECT_EQ(late.heartbeat()->fields,
            (std::vector<std::string>{"9999", "00:17:50", "10:02:10", "00:02:10", "Green "}));
}

TEST(RmonitorFeedTest, AWithdrawalChangesThePositionsWithoutAPassing) {
  FeedRun r({run::SessionKind::kTimedRace, 1200, 0});
  r.start(36000);
  r.press(1, 36001);
  r.press(2, 36002);
  r.press(2, 36060);
  r.press(1, 36061);
  const std::string before = r.sent;
  r.withdraw(2, 36065);
  const std::string records = r.sent.substr(before.size());
  EXPECT_EQ(records.find("$J,"), std::string::npos);
  EXPECT_NE(records.find("$G,1,\"1\",1,\"00:01:01.000\"\r\n"), std::string::npos) << records;
  EXPECT_NE(records.find("$G,2,\"2\",,\"00:00:00.000\"\r\n"), std::string::npos) << records;
  // Only the cars whose figures changed: car 5 stays where it was.
  EXPECT_EQ(records.find("\"5\""), std::string::npos) << records;
  // Car 2's lap is taken back: a passing once sent stays on the board, its laps and
  // positions change.
  expectBoard(r.board,
              {{"1", 1, 1, 1, 1, "00:01:00.000", "00:01:01.000", "00:01:00.000", "00:01:01.000"},
               {"2", 2, 2, std::nullopt, std::nullopt, "00:00:00.000", "00:00:00.000",
                "00:00:58.000", "00:01:00.000"}});
}

TEST(RmonitorFeedTest, TheTitleLeadsTheRunsDescription) {
  FeedRun r(run::Session{run::SessionKind::kLapRace, 0, 15});
  r.title = "Juniors \"A\" heat 2";
  r.start(36000);
  EXPECT_NE(r.feed.refresh().find("$B,100000,\"Juniors 'A' heat 2 - Race 15laps\"\r\n"),
            std::string::npos)
      << r.feed.refresh();
}

TEST(RmonitorFeedTest, ANewRunIsAResetAndAWholeRefresh) {
  FeedRun r(run::Session{});
  r.start(36000);
  r.press(1, 36001);
  r.press(1, 36050);
  EXPECT_EQ(r.board.resets(), 1);  // F9 begins a run.
  r.journal = "korvelin-journal-20240501-101000.txt";
  const std::string before = r.sent;
  r.start(36600);
  const std::string records = r.sent.substr(before.size());
  EXPECT_EQ(records.rfind("$I,\"10:10:00.000\",\"01 may 24\"\r\n$B,101000,\"Practice\"\r\n", 0), 0u)
      << records;
  EXPECT_EQ(r.board.resets(), 2);
  // After the reset the cars have no laps, and the named ones are competitors again.
  EXPECT_EQ(r.board.competitors().size(), 3u);
  EXPECT_FALSE(r.board.competitors().at("1").laps.has_value());
}

TEST(RmonitorFeedTest, EachClassOnTrackIsAClassRecordAndEachCompetitorIsInItsOwn) {
  // The two-class run: Pro is cars 1, 3 and 5, "Am & Co" cars 2 and 4; car 6 has a name and no
  // entry.
  run::RunModel model = testing::twoClassesRun();
  model.changeIdentifier(6, "Spare");
  Feed feed;
  const std::string first = feed.update(model, {"j", "2024-05-01", 36330, ""});
  const std::string refresh = feed.refresh();
  EXPECT_NE(refresh.find("$C,1,\"Pro\"\r\n$C,2,\"Am & Co\"\r\n$C,3,\"Other\"\r\n$E,"),
            std::string::npos)
      << refresh;
  EXPECT_EQ(refresh.find("\"All\""), std::string::npos);
  for (const char* expected : {"$A,\"4\",\"4\",0,\"\",\"Kart 4\",\"\",2\r\n",
                               "$COMP,\"4\",\"4\",2,\"\",\"Kart 4\",\"\",\"\"\r\n",
                               "$COMP,\"5\",\"5\",1,\"\",\"Kart 5\",\"\",\"\"\r\n",
                               "$COMP,\"6\",\"6\",3,\"\",\"Spare\",\"\",\"\"\r\n"}) {
    EXPECT_NE(refresh.find(expected), std::string::npos) << expected;
  }

  // A scoreboard reads every record by the protocol's layout and finds each car in its class,
  // which a $C has described.
  RmonitorScoreboard board;
  ASSERT_TRUE(board.take(first)) << board.error();
  ASSERT_TRUE(board.take(feed.greeting(36330))) << board.error();
  EXPECT_EQ(board.classes(),
            (std::map<int, std::string>{{1, "Pro"}, {2, "Am & Co"}, {3, "Other"}}));
  const int classOf[] = {1, 2, 1, 2, 1, 3};
  for (int car = 1; car <= 6; ++car) {
    const int shown = board.competitors().at(std::to_string(car)).classNumber;
    EXPECT_EQ(shown, classOf[car - 1]) << car;
    EXPECT_EQ(board.classes().count(shown), 1u) << car;
  }
  EXPECT_EQ(testing::differencesFromStandings(board, feed.standings(), false), "");

  // Without classes, the one class "All" as ever.
  Feed plain;
  plain.update(testing::twoClassesRun(false), {"j", "2024-05-01", 36330, ""});
  EXPECT_NE(plain.refresh().find("$C,1,\"All\"\r\n$E,"), std::string::npos);
  EXPECT_NE(plain.refresh().find("$COMP,\"2\",\"2\",1,"), std::string::npos);
}

TEST(RmonitorReaderTest, RecordsThatBreakTheProtocolAreRefused) {
  for (const char* bad : {"F,14,\"00:12:45\",\"13:34:23\",\"00:09:47\",\"Green \"\r\n",
                          "$F,14,\"00:12:45\",\"13:34:23\",\"00:09:47\"\r\n",
                          "$F,14,\"00:12:45\",\"13:34:23\",\"00:09:47\",\"Green\"\r\n",
                          "$G,3,\"1\",14,\"1:12:47.872\"\r\n", "$G,3,1,14,\"01:12:47.872\"\r\n",
                          "$J,\"1\",\"00:02:03.8\",\"01:42:17.672\"\r\n", "$X,1\r\n",
                          "$B,5,\"Friday\"\n", "$A,\"1\",\"1\",x,\"\",\"\",\"\",1\r\n"}) {
    RmonitorScoreboard board;
    EXPECT_FALSE(board.take(bad)) << bad;
  }
  RmonitorScoreboard board;
  EXPECT_TRUE(board.take("$A,\"1234BE\",\"12X\",52474,\"John\",\"Johnson\",\"USA\",5\r\n$G,3,\"1234"));
  EXPECT_TRUE(board.take("BE\",14,\"01:12:47.872\"\r\n"));
  EXPECT_EQ(board.competitors().at("1234BE").laps, 14);
}

}  // namespace
}  // namespace korvelin::rmonitor
