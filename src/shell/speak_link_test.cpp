/*
 * Checks what the link writes to its child and what it puts on row 2 once the child is gone. A
 * fake child replaces the process, and the status line is drawn to a screen at chosen times, so
 * neither a speaker nor waiting is needed.
 */
#include "shell/speak_link.hpp"

#include <gtest/gtest.h>

#include "console/screen.hpp"

namespace korvelin::shell {
namespace {

// A child whose output and end the test decides, and which keeps what it was given.
struct FakeChild : system::ChildProcess {
  // The link owns the child, so the test steers it through pointers to its own variables, which
  // must outlive the link.
  std::string* output;
  bool* alive;
  std::string* input;
  FakeChild(std::string* o, bool* a, std::string* i) : output(o), alive(a), input(i) {}
  // Taking the output empties it, so the same text is not handed over twice.
  std::string takeOutput() override { return std::exchange(*output, {}); }
  bool running() override { return *alive; }
  void giveInput(std::string_view text) override { *input += text; }
};

TEST(SpeakLinkTest, SaysOnRowTwoThatTheSpeakerStoppedAndWhy) {
  std::string output;
  std::string input;
  bool alive = true;
  SpeakLink link(std::make_unique<FakeChild>(&output, &alive, &input), "");
  console::StatusLine line;
  console::Screen screen;
  link.follow("/runs/korvelin-journal-20260101-100000.txt");
  link.follow("/runs/korvelin-journal-20260101-100000.txt");
  EXPECT_EQ(input, "journal /runs/korvelin-journal-20260101-100000.txt\n");
  link.update(line, "");
  line.draw(screen, 100);
  EXPECT_EQ(screen.rowText(2), std::string(80, ' '));

  output = "korvelin-speak: cannot start espeak-ng: No such file or directory\n";
  alive = false;
  // The error line and the end of the child are seen in one update, and the notice already carries
  // the reason.
  link.update(line, "");
  line.draw(screen, 101);
  EXPECT_EQ(screen.rowText(2).substr(0, 69),
            "Speak stopped: cannot start espeak-ng: No such file or directory     ");
  // Once the notice is over, the live page's address keeps its place, the stop after it.
  link.update(line, "Live: http://10.0.0.1:8080/");
  // By 130 the notice given before the draw at 101 has run out, so the live text shows.
  line.draw(screen, 130);
  EXPECT_NE(screen.rowText(2).find("Live: http://10.0.0.1:8080/  Speak stopped"), std::string::npos)
      << screen.rowText(2);
}

TEST(SpeakLinkTest, ASpeakerThatCannotStartSaysWhy) {
  SpeakLink link(nullptr, "cannot start korvelin-speak: No such file or directory");
  console::StatusLine line;
  console::Screen screen;
  // Without a child follow() does nothing, and the start error given to the constructor is the
  // reason shown.
  link.follow("x");
  link.update(line, "");
  line.draw(screen, 100);
  EXPECT_EQ(screen.rowText(2).substr(0, 70),
            "Speak stopped: cannot start korvelin-speak: No such file or directory ");
}

}  // namespace
}  // namespace korvelin::shell
