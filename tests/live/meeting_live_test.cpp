// korvelin-live with a club's day: the day's sheet at /meeting, read again as a run of the
// day ends, and the page's document telling which run is on track and which is next.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <memory>
#include <string>

#include "e2e/command.hpp"
#include "support/journalled_day.hpp"
#include "support/live_process.hpp"
#include "support/temporary_directory.hpp"

namespace korvelin {
namespace {

namespace fs = std::filesystem;
using support::appendTo;
using support::Connection;
using support::LiveProcess;
using support::request;

constexpr const char* kDay = R"(meeting = "Marsh Lane club day"
[[class]]
name = "Junior"
numbers = [1, 49]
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
grid = { rule = "inverted-top", count = 2, runs = ["Junior heat 1"] }
[[run]]
name = "Junior final"
kind = "final"
session = "2laps"
classes = ["Junior"]
grid = { rule = "points" }
[points]
table = [10, 8]
)";

constexpr const char* kHeatOne = "korvelin-journal-20261225-100000.txt";
constexpr const char* kHeatTwo = "korvelin-journal-20261225-110000.txt";

// The two heats' journals as the timer writes them, the second still under way unless
// finished.
testing::JournalledDay heats(bool finished) {
  testing::JournalledDay day;
  const run::Session twoLaps{run::SessionKind::kLapRace, 0, 2};
  day.time(kHeatOne, "Junior heat 1", twoLaps, {{"1 Amy", {40, 40}}, {"2 Ben", {41, 41}}});
  day.time(kHeatTwo, "Junior heat 2", twoLaps, {{"1 Amy", {40, 40}}, {"2 Ben", {39, 39}}},
           finished);
  return day;
}

// The meeting member of the document /standings.json serves; null when it has none.
boost::json::value meetingOf(int port) {
  const support::Response response = request(port, "GET", "/standings.json");
  const boost::json::value document = boost::json::parse(response.body);
  const boost::json::value* meeting = document.as_object().if_contains("meeting");
  return meeting != nullptr ? *meeting : boost::json::value(nullptr);
}

class MeetingLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = support::makeTemporaryDirectory("korvelin-meeting-live-test-");
    ASSERT_FALSE(directory_.empty());
  }
  void TearDown() override {
    server_.reset();
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  LiveProcess& start(std::vector<std::string> options = {}) {
    server_ = std::make_unique<LiveProcess>(KORVELIN_LIVE_BINARY, directory_, std::move(options));
    EXPECT_GT(server_->port(), 0) << server_->line();
    return *server_;
  }

  fs::path directory_;
  std::unique_ptr<LiveProcess> server_;
};

TEST_F(MeetingLiveTest, TheDaysSheetFollowsTheEndOfEachRun) {
  const testing::JournalledDay underWay = heats(false);
  for (const char* name : {kHeatOne, kHeatTwo}) {
    appendTo(directory_ / name, underWay.files.files.at(std::string("day/") + name));
  }
  appendTo(directory_ / "day.toml", kDay);
  LiveProcess& live = start({"--event", (directory_ / "day.toml").string()});

  // Heat 2 is on track: the sheet holds heat 1 and the grid heat 2 was made by.
  support::Response sheet = request(live.port(), "GET", "/meeting");
  EXPECT_EQ(sheet.status, 200);
  EXPECT_EQ(sheet.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(sheet.body.find("Marsh Lane club day"), std::string::npos);
  EXPECT_NE(sheet.body.find("Points after Junior heat 1"), std::string::npos);
  EXPECT_NE(sheet.body.find("Grid of Junior heat 2"), std::string::npos);
  EXPECT_EQ(sheet.body.find("Points after Junior heat 2"), std::string::npos);
  EXPECT_EQ(meetingOf(live.port()),
            boost::json::parse(R"({"name": "Marsh Lane club day", "on": "Junior heat 2",
                                   "next": "Junior final", "sheet": "/meeting"})"));

  // F10 ends heat 2: its finish reaches the page, and by then the sheet has its points.
  Connection stream(live.port());
  stream.send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
  std::string events;
  ASSERT_TRUE(stream.readUntil(events, "\n\n"));
  const std::size_t seen = events.size();
  const std::string& before = underWay.files.files.at(std::string("day/") + kHeatTwo);
  const std::string after = heats(true).files.files.at(std::string("day/") + kHeatTwo);
  // The test support adds the run's note last; the timer's finish comes after it here.
  const std::string note = "# run: Junior heat 2\n";
  ASSERT_TRUE(before.ends_with(note) && after.ends_with(note));
  const std::size_t common = before.size() - note.size();
  ASSERT_EQ(after.compare(0, common, before, 0, common), 0);
  appendTo(directory_ / kHeatTwo, after.substr(common, after.size() - note.size() - common));
  ASSERT_TRUE(stream.readUntil(events, "\"on\":null", seen)) << events.substr(seen);
  EXPECT_EQ(meetingOf(live.port()),
            boost::json::parse(R"({"name": "Marsh Lane club day", "on": null,
                                   "next": "Junior final", "sheet": "/meeting"})"));
  sheet = request(live.port(), "GET", "/meeting");
  EXPECT_NE(sheet.body.find("Points after Junior heat 2"), std::string::npos);
  EXPECT_NE(sheet.body.find("Grid of Junior final"), std::string::npos);
}

// Race control's decisions on the run followed reach the day's sheet as they are made, and
// so does one taken back into the file that already holds them.
TEST_F(MeetingLiveTest, TheDaysSheetFollowsRaceControlsDecisions) {
  const testing::JournalledDay held = heats(true);
  for (const char* name : {kHeatOne, kHeatTwo}) {
    appendTo(directory_ / name, held.files.files.at(std::string("day/") + name));
  }
  appendTo(directory_ / "day.toml", kDay);
  LiveProcess& live = start({"--event", (directory_ / "day.toml").string()});
  // Heat 1: Amy 81.00, Ben 83.01; heat 2: Ben 79.01, Amy 81.00. 18 points each, Ben ahead by
  // the latest heat.
  const std::string level = "<td class=\"name\">2 Ben</td><td>8</td><td>10</td><td>18</td>";
  EXPECT_NE(request(live.port(), "GET", "/meeting").body.find(level), std::string::npos);

  Connection stream(live.port());
  stream.send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
  std::string events;
  ASSERT_TRUE(stream.readUntil(events, "\n\n"));
  std::size_t seen = events.size();
  const std::string heatTwo = (directory_ / kHeatTwo).string();
  const e2e::CommandResult penalty =
      e2e::runCommand({KORVELIN_BINARY, "--penalty", heatTwo, "2", "+10"}, directory_.string());
  ASSERT_EQ(penalty.status, 0) << penalty.describe();
  // Ben's 89.01 puts Amy first in heat 2 too: 20 to 16.
  ASSERT_TRUE(stream.readUntil(events, "\"+10\"", seen)) << events.substr(seen);
  std::string sheet = request(live.port(), "GET", "/meeting").body;
  EXPECT_NE(sheet.find("<td class=\"name\">1 Amy</td><td>10</td><td>10</td><td>20</td>"),
            std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find("<td class=\"status\">+10 s</td>"), std::string::npos) << sheet;

  seen = events.size();
  const e2e::CommandResult withdrawal =
      e2e::runCommand({KORVELIN_BINARY, "--withdraw-decision", heatTwo, "1"}, directory_.string());
  ASSERT_EQ(withdrawal.status, 0) << withdrawal.describe();
  ASSERT_TRUE(stream.readUntil(events, "\n\n", seen)) << events.substr(seen);
  sheet = request(live.port(), "GET", "/meeting").body;
  EXPECT_NE(sheet.find(level), std::string::npos) << sheet;
}

TEST_F(MeetingLiveTest, WithoutADayThereIsNoSheetAndABadEventFileIsRefused) {
  appendTo(directory_ / "team.toml", "title = \"Six hours\"\n");
  {
    LiveProcess& live = start({"--event", (directory_ / "team.toml").string()});
    EXPECT_EQ(request(live.port(), "GET", "/meeting").status, 404);
    EXPECT_TRUE(meetingOf(live.port()).is_null());
  }
  {
    LiveProcess& live = start();
    EXPECT_EQ(request(live.port(), "GET", "/meeting").status, 404);
  }
  appendTo(directory_ / "bad.toml", "[[run]]\nname = \"Heat\"\nkind = \"race\"\n");
  const std::string bad = (directory_ / "bad.toml").string();
  const e2e::CommandResult refused =
      e2e::runCommand({KORVELIN_LIVE_BINARY, "--port", "0", "--event", bad}, directory_.string());
  EXPECT_EQ(refused.status, 2) << refused.describe();
  EXPECT_EQ(refused.err, "korvelin-live: " + bad +
                             ":3: key 'run.kind': is \"practice\", \"qualifying\", \"heat\" or "
                             "\"final\"\n");
}

}  // namespace
}  // namespace korvelin
