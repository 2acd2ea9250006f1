#include "shell/live_link.hpp"

#include <gtest/gtest.h>

namespace korvelin::shell {
namespace {

// A child whose output and end the test decides.
struct FakeChild : system::ChildProcess {
  std::string* output;
  bool* alive;
  FakeChild(std::string* o, bool* a) : output(o), alive(a) {}
  std::string takeOutput() override { return std::exchange(*output, {}); }
  bool running() override { return *alive; }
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
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 100).substr(0, 15), "Live: starting ");

  output = "Live: http://10.42.0.1:80";  // half a line so far
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 100).substr(0, 15), "Live: starting ");
  output = "80/\r\n";
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 101).substr(0, 30),
            "Live: http://10.42.0.1:8080/  ");

  output = "korvelin-live: cannot watch .: No such file or directory\n";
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
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 100),
            "15-lap race \xFA 3 laps to go" + std::string(27, ' ') +
                "Live: http://10.0.0.2:8080/");
  alive = false;
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 101),
            "Live stopped: the server ended" + std::string(50, ' '));
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 115.9f).substr(0, 30),
            "Live stopped: the server ended");
  EXPECT_EQ(rowAfterUpdate(link, line, screen, 116),
            "15-lap race \xFA 3 laps to go" + std::string(24, ' ') +
                "Live stopped: the server ended");
}

TEST(LiveLinkTest, AServerThatCannotStartSaysWhyAndEndsWithoutAWord) {
  LiveLink failed(nullptr, "No such file or directory");
  EXPECT_EQ(failed.status(), "Live stopped: No such file or directory");
  std::string output;
  bool alive = false;
  LiveLink ended(std::make_unique<FakeChild>(&output, &alive), "");
  EXPECT_EQ(ended.status(), "Live stopped: the server ended");
}

}  // namespace
}  // namespace korvelin::shell
