/*
 * Exercises the race length reader and writer as a pair. One table pins what accepted texts
 * become, one lists texts that must yield no value, and the last writes each session as text and
 * reads that text back. A change to the accepted grammar or to the shortest form therefore has to
 * keep both functions in step.
 */
#include "run/session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvelin::run {
namespace {

TEST(SessionTest, RaceLengthsReadAsTimesOrLaps) {
  struct Case {
    const char* text;
    SessionKind kind;
    int seconds;
    int laps;
  };
  // Leading zeros are accepted but count towards the six digits a number may have. Mixed units add
  // up: 23h59min59s is 82800 + 3540 + 59 = 86399.
  const std::vector<Case> cases = {
      {"20min", SessionKind::kTimedRace, 1200, 0},
      {"1h30min", SessionKind::kTimedRace, 5400, 0},
      {"90s", SessionKind::kTimedRace, 90, 0},
      {"1h5m30s", SessionKind::kTimedRace, 3930, 0},
      {"90min", SessionKind::kTimedRace, 5400, 0},
      {"2H", SessionKind::kTimedRace, 7200, 0},
      {"23h59min59s", SessionKind::kTimedRace, 86399, 0},
      {"24h", SessionKind::kTimedRace, 86400, 0},
      {"1440min", SessionKind::kTimedRace, 86400, 0},
      {"30h", SessionKind::kTimedRace, 108000, 0},
      {"48h", SessionKind::kTimedRace, 172800, 0},
      {"172800s", SessionKind::kTimedRace, 172800, 0},
      {"1s", SessionKind::kTimedRace, 1, 0},
      {"007min", SessionKind::kTimedRace, 420, 0},
      {"15laps", SessionKind::kLapRace, 0, 15},
      {"1lap", SessionKind::kLapRace, 0, 1},
      {"9999LAPS", SessionKind::kLapRace, 0, 9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Session> session = readRaceLength(c.text);
    // Ends the test on an empty result, since the checks below dereference it.
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->kind, c.kind);
    EXPECT_EQ(session->seconds, c.seconds);
    EXPECT_EQ(session->laps, c.laps);
  }
}

TEST(SessionTest, TextsThatNameNoRaceAreRefused) {
  // 48h1s fails on its sum, 172801, but 1000000s at its seventh digit; 20mins fails because the s
  // left after min has no number.
  for (const char* text :
       {"", "20", "min", "20 min", " 20min", "20min ", "-5min", "+5min", "0min", "0laps",
        "10000laps", "48h1s", "172801s", "49h", "2881min", "30min1h", "1h1h", "5s2m", "1h15laps", "15laps2",
        "15lapsx", "20minutes", "1.5h", "1000000s", "9999999999999h", "20mins", "h", "laps"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(readRaceLength(text).has_value());
  }
}

TEST(SessionTest, TheShortestTextReadsBackAsTheSameRace) {
  // Units that are zero are left out: 3601 seconds gives 1 hour, 0 minutes, 1 second, so 1h1s.
  const std::vector<std::pair<Session, std::string>> cases = {
      {{SessionKind::kTimedRace, 1200, 0}, "20min"},
      {{SessionKind::kTimedRace, 5400, 0}, "1h30min"},
      {{SessionKind::kTimedRace, 3601, 0}, "1h1s"},
      {{SessionKind::kTimedRace, 45, 0}, "45s"},
      {{SessionKind::kLapRace, 0, 15}, "15laps"},
      {{SessionKind::kLapRace, 0, 1}, "1lap"},
  };
  for (const auto& [session, text] : cases) {
    EXPECT_EQ(raceLengthText(session), text);
    EXPECT_EQ(readRaceLength(text), session) << text;
  }
  // Kept out of the table because this text does not read back: it starts with no digit.
  EXPECT_EQ(raceLengthText(Session{}), "practice");
}

}  // namespace
}  // namespace korvelin::run
