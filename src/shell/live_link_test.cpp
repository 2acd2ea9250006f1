/*
 * Checks the link against a fake child whose output, life and received input are plain variables
 * of each test. A test changes those variables between calls, then compares the drawn row, the
 * status text, the input or the ports with exact values. The clock is a number handed to the draw,
 * so the notice's time passes without waiting.
 */
#include "shell/live_link.hpp"

#include <gtest/gtest.h>

namespace korvelin::shell {
namespace {

// A child whose output and end the test decides, and which keeps what it was given.
struct FakeChild : system::ChildProcess {
  // The pointers refer to the test's own variables. They must outlive the link, so each test
  // declares them before it.
  std::string* output;
  bool* alive;
  std::string* input;
  FakeChild(std::string* o, bool* a, std::string* i = nullptr) : output(o), alive(a), input(i) {}
  // Empties the test's variable as it reads it, so each piece of output reaches the link once, as
  // from a pipe.
  std::string takeOutput() override { return std::exchange(*output, {}); }
  bool running() override { return *alive; }
  void giveInput(std::string_view text) override {
    // An empty text leaves no trace here, so a repeated order does not show in the input.
    if (input != nullptr) *input += text;
  }
};

// Row 2 as the status line draws it after the link's update at clock value now.
std::string rowAfterUpdate(LiveLink& link, console::StatusLine& line, console::Screen& screen,
                           float now) {
  link.update(line);
  line.draw(screen, now);
  return screen.rowText(2);
}

TEST(LiveLinkTest, RowTwoFollowsTheServerFromStartToStop) {
  std::string output;
  bool alive = true;
  LiveLink link(std::make_unique<FakeChild>(&output, &alive), "");
  console::StatusLine line;
  console::Screen screen;
  // The blank after the word is part of the comparison: it shows that nothing follows the text on
  // the row.
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 100).substr(0, 15), "Live: starting ");

  output = "Live: http://10.42.0.1:80";  // half a line so far
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 100).substr(0, 15), "Live: starting ");
  // Joined to the half line kept from before, this gives port 8080; the carriage return must go
  // too, or it would stand in the row.
  output = "80/\r\n";
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 101).substr(0, 30),
            "Live: http://10.42.0.1:8080/  ");

  output = "korvelin-live: cannot watch .: No such file or directory\n";
  // The reason and the end arrive in the same update, and the row must already give the reason.
  alive = false;
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 102).substr(0, 57),
            "Live stopped: cannot watch .: No such file or directory  ");
}

// On the timing screen of a race the server's stop takes the whole row for the notice's time,
// then stands in the address's place at the row's end, beside the race's state.
TEST(LiveLinkTest, TheServersStopIsANoticeOverTheRaceThenKeepsTheAddressPlace) {
  std::string output = "Live: http://10.0.0.2:8080/\n";
  bool alive = true;
  LiveLink link(std::make_unique<FakeChild>(&output, &alive), "");
  console::StatusLine line;
  line.setState("15-lap race \xFA 3 laps to go");
  line.showState(true);
  console::Screen screen;
  // The row is 80 wide: 26 for the state, 27 blanks and 27 for the address, which ends at the
  // right edge.
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 100),
            "15-lap race \xFA 3 laps to go" + std::string(27, ' ') +
                "Live: http://10.0.0.2:8080/");
  alive = false;
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 101),
            "Live stopped: the server ended" + std::string(50, ' '));
  // The notice came at 101 and lasts 15 on this clock: it still covers the race at 115.9 and is
  // gone at 116.
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 115.9f).substr(0, 30),
            "Live stopped: the server ended");
  // The stop text is 30 long against the address's 27, so the blanks shrink from 27 to 24 and the
  // row stays 80 wide.
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 116),
            "15-lap race \xFA 3 laps to go" + std::string(24, ' ') +
                "Live stopped: the server ended");
}

TEST(LiveLinkTest, AServerThatCannotStartSaysWhyAndEndsWithoutAWord) {
  LiveLink failed(nullptr, "No such file or directory");
  EXPECT_EQ(failed.status(), "Live stopped: No such file or directory");
  std::string output;
  bool alive = false;
  // With no start error and no error line there is no reason to give, so the fallback words
  // appear.
  LiveLink ended(std::make_unique<FakeChild>(&output, &alive), "");
  EXPECT_EQ(ended.status(), "Live stopped: the server ended");
}

TEST(LiveLinkTest, TellsTheServerEachChangeOfWhatToShowOnce) {
  std::string output;
  bool alive = true;
  std::string input;
  LiveLink link(std::make_unique<FakeChild>(&output, &alive, &input), "");
  run::SetUp setUp;
  setUp.units = run::Units::kEnglish;
  setUp.trackLength = 0.75f;
  // The trailing blanks belong to the name and must come through inside the quotes.
  setUp.identifiers[1] = "Blue 7      ";
  setUp.session = run::Session{run::SessionKind::kTimedRace, 120, 0};
  link.showComing(setUp);
  link.showComing(setUp);
  const std::string coming = "ready english 0.75 \"\" \"Blue 7      \" \"\" \"\" \"\" \"\" \"\" \"\" time 120\n";
  EXPECT_EQ(input, coming);
  link.follow("korvelin-journal-20261225-100000.txt");
  link.follow("korvelin-journal-20261225-100000.txt");
  link.follow("/state/korvelin/korvelin-journal-20261225-101500.txt");
  // Sent again although it was told before: only the last line is remembered, and a journal line
  // came between.
  link.showComing(setUp);
  EXPECT_EQ(input, coming + "journal korvelin-journal-20261225-100000.txt\n"
                   "journal /state/korvelin/korvelin-journal-20261225-101500.txt\n" + coming);
}

TEST(LiveLinkTest, ThePortsAreKnownOnceTheServerHasSaidThem) {
  struct Case {
    const char* what;
    std::string output;
    bool feed;
    std::optional<int> page;
    std::optional<int> feedPort;
  };
  const Case cases[] = {
      {"nothing yet", "", false, std::nullopt, std::nullopt},
      {"half a line", "Live: http://10.0.0.2:80", false, std::nullopt, std::nullopt},
      {"the page", "Live: http://10.0.0.2:8080/\n", false, 8080, std::nullopt},
      {"an IPv6 address", "Live: http://[fe80::1]:41234/\n", false, 41234, std::nullopt},
      {"the feed still to come", "Live: http://10.0.0.2:8080/\n", true, std::nullopt, std::nullopt},
      {"both", "Live: http://10.0.0.2:8080/\r\nRMonitor: 10.0.0.2:50001\r\n", true, 8080, 50001},
  };
  for (const Case& c : cases) {
    // The fake child empties what it reads, so it gets a copy and the table stays constant.
    std::string output = c.output;
    bool alive = true;
    LiveLink link(std::make_unique<FakeChild>(&output, &alive), "", c.feed);
    const std::optional<LivePorts> ports = link.ports();
    EXPECT_EQ(ports.has_value(), c.page.has_value()) << c.what;
    if (ports && c.page) {
      EXPECT_EQ(ports->page, *c.page) << c.what;
      EXPECT_EQ(ports->feed, c.feedPort) << c.what;
    }
  }
}

}  // namespace
}  // namespace korvelin::shell
