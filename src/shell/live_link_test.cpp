#include "shell/live_link.hpp"

#include <gtest/gtest.h>

namespace korvelin::shell {
namespace {

// A child whose output and end the test decides, and which keeps what it was given.
struct FakeChild : system::ChildProcess {
  std::string* output;
  bool* alive;
  std::string* input;
  FakeChild(std::string* o, bool* a, std::string* i = nullptr) : output(o), alive(a), input(i) {}
  std::string takeOutput() override { return std::exchange(*output, {}); }
  bool running() override { return *alive; }
  void giveInput(std::string_view text) override {
    if (input != nullptr) *input += text;
  }
};

TEST(LiveLinkTest, RowTwoFollowsTheServerFromStartToStop) {
  std::string output;
  bool alive = true;
  LiveLink link(std::make_unique<FakeChild>(&output, &alive), "");
  console::Screen screen;
  link.show(screen);
  EXPECT_EQ(screen.rowText(2).substr(0, 15), "Live: starting ");

  output = "Live: http://10.42.0.1:80";  // half a line so far
  link.show(screen);
  EXPECT_EQ(screen.rowText(2).substr(0, 15), "Live: starting ");
  output = "80/\r\n";
  link.show(screen);
  EXPECT_EQ(screen.rowText(2).substr(0, 30), "Live: http://10.42.0.1:8080/  ");

  output = "korvelin-live: cannot watch .: No such file or directory\n";
  alive = false;
  link.show(screen);
  EXPECT_EQ(screen.rowText(2).substr(0, 57),
            "Live stopped: cannot watch .: No such file or directory  ");
}

TEST(LiveLinkTest, AServerThatCannotStartSaysWhyAndEndsWithoutAWord) {
  LiveLink failed(nullptr, "No such file or directory");
  EXPECT_EQ(failed.status(), "Live stopped: No such file or directory");
  std::string output;
  bool alive = false;
  LiveLink ended(std::make_unique<FakeChild>(&output, &alive), "");
  EXPECT_EQ(ended.status(), "Live stopped: the server ended");
}

TEST(LiveLinkTest, AJournalNoticeOnRowTwoStaysUntilTheScreenIsDrawnAgain) {
  std::string output = "Live: http://10.0.0.2:8080/\n";
  bool alive = true;
  LiveLink link(std::make_unique<FakeChild>(&output, &alive), "");
  console::Screen screen;
  screen.putText(2, 1, "Journal: /var/tmp/korvelin-journal-20240501-100000.txt");
  link.show(screen);
  EXPECT_EQ(screen.rowText(2).substr(0, 9), "Journal: ");
  screen.clearScreen();
  link.show(screen);
  EXPECT_EQ(screen.rowText(2).substr(0, 27), "Live: http://10.0.0.2:8080/");
}

}  // namespace
}  // namespace korvelin::shell
