#include "console/status_line.hpp"

#include <gtest/gtest.h>

namespace korvelin::console {
namespace {

std::string padded(std::string text) {
  text.resize(Screen::kColumns, ' ');
  return text;
}

constexpr std::string_view kState = "20-minute race \xFA 4:12 to go";
constexpr std::string_view kLive = "Live: http://10.0.0.2:8080/";
constexpr std::string_view kPrefix = "Delete: the next car key takes back that car's last press";

// Each layer of the row over the ones below it: what shows with the layers set.
TEST(StatusLineTest, TheHighestLayerSetTakesTheRow) {
  struct Case {
    bool prefix, notice, state, live;
    std::string expected;
  };
  const std::string stateAndLiveRow =
      std::string(kState) + std::string(80 - 27 - 27, ' ') + std::string(kLive);
  const Case cases[] = {
      {false, false, false, false, ""},
      {false, false, false, true, std::string(kLive)},
      {false, false, true, false, std::string(kState)},
      {false, false, true, true, stateAndLiveRow},
      {false, true, true, true, "Journal: /var/tmp/j.txt"},
      {true, true, true, true, std::string(kPrefix)},
      {true, false, false, false, std::string(kPrefix)},
  };
  for (const Case& c : cases) {
    StatusLine line;
    if (c.prefix) line.setPrefixNotice(kPrefix);
    if (c.notice) line.addNotice("Journal: /var/tmp/j.txt");
    line.setState(std::string(kState));
    line.showState(c.state);
    if (c.live) line.setLive(std::string(kLive));
    EXPECT_EQ(line.text(100), c.expected)
        << c.prefix << c.notice << c.state << c.live;
  }
}

// Notices come one at a time, each for its own time from when it reaches the row, also
// while a prefix key hides it, and across midnight.
TEST(StatusLineTest, NoticesFollowEachOtherEachForItsTime) {
  StatusLine line;
  line.setLive(std::string(kLive));
  line.addNotice("Journal: /var/tmp/j.txt");
  line.addNotice("Live stopped: the server ended");
  EXPECT_EQ(line.secondsToNextEnd(86390), std::nullopt);  // not shown yet
  EXPECT_EQ(line.text(86390), "Journal: /var/tmp/j.txt");
  EXPECT_DOUBLE_EQ(*line.secondsToNextEnd(86395), 10);
  line.setPrefixNotice(kPrefix);
  EXPECT_EQ(line.text(86398), kPrefix);
  EXPECT_EQ(line.secondsToNextEnd(86398), std::nullopt);
  line.setPrefixNotice({});
  EXPECT_EQ(line.text(4.5f), "Journal: /var/tmp/j.txt");  // 14.5 s after it came
  EXPECT_EQ(line.text(5), "Live stopped: the server ended");
  EXPECT_EQ(line.text(19.9f), "Live stopped: the server ended");
  EXPECT_EQ(line.text(20), kLive);
  EXPECT_EQ(line.secondsToNextEnd(20), std::nullopt);
}

// The line draws only what it has, gives back what the screen had under it when that ends,
// and takes a row the screen has drawn anew as the screen's.
TEST(StatusLineTest, DrawingGivesTheRowBackAsTheScreenHadIt) {
  Screen screen;
  StatusLine line;
  screen.putText(2, 1, "under");
  line.draw(screen, 100);
  EXPECT_EQ(screen.rowText(2), padded("under"));  // nothing to show: the row is untouched

  line.setPrefixNotice(kPrefix);
  line.draw(screen, 100);
  EXPECT_EQ(screen.rowText(2), padded(std::string(kPrefix)));
  line.setPrefixNotice({});
  line.draw(screen, 101);
  EXPECT_EQ(screen.rowText(2), padded("under"));

  line.addNotice("Journal stopped: disk full");
  line.draw(screen, 102);
  EXPECT_EQ(screen.rowText(2), padded("Journal stopped: disk full"));
  screen.clearScreen();  // a new screen: the notice is drawn over its empty row again
  line.draw(screen, 103);
  EXPECT_EQ(screen.rowText(2), padded("Journal stopped: disk full"));
  line.draw(screen, 117);
  EXPECT_EQ(screen.rowText(2), padded(""));
}

TEST(StatusLineTest, TheLivePartIsCutWhereStateAndLiveDoNotFit) {
  const std::string state = "Chequered flag: car 3 wins \xFA 2 still to finish";  // 46
  const std::string live = "Live: http://192.168.100.200:8080/  RMonitor: 192.168.100.200:50000";
  const std::string row = stateAndLive(state, live);
  EXPECT_EQ(row, state + "  " + live.substr(0, 32));
  EXPECT_EQ(stateAndLive(std::string(90, 's'), live), std::string(80, 's'));
  EXPECT_EQ(stateAndLive("", live), live);
}

}  // namespace
}  // namespace korvelin::console
