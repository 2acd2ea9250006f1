// The program's start-up, main menu, track length and quit question on a real terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "frame/main_screens.hpp"
#include "support/expected_main_menu.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

const char* const kUnitsQuestion = "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??";

const std::vector<std::string>& kMenu = expected::kMainMenuRows;

std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// A session that has answered the units question and shows the main menu.
struct MenuSession : PtySession {
  explicit MenuSession(const char* units = "m") {
    EXPECT_TRUE(waitForRow(10, kUnitsQuestion)) << screenText();
    send(std::string(units) + "\r");
    EXPECT_TRUE(waitForRow(22, kMenu[9])) << screenText();
  }
};

TEST(MainMenuE2e, UnitsQuestionAsksAgainUntilMOrI) {
  PtySession session;
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion)) << session.screenText();
  EXPECT_TRUE(session.cursorVisible());
  session.send("yes");
  ASSERT_TRUE(session.waitForRow(10, std::string(kUnitsQuestion) + " yes")) << session.screenText();
  session.send("\r");
  // Asked again on a cleared screen.
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion)) << session.screenText();
  EXPECT_EQ(session.rowTrimmed(11), "");
  session.send(" i\r");
  ASSERT_TRUE(session.waitForRow(13, kMenu[0])) << session.screenText();
  // English units: the track length is asked in miles.
  session.send("7");
  EXPECT_TRUE(session.waitForRow(10, "   Enter track length in miles?")) << session.screenText();
}

TEST(MainMenuE2e, MenuRowsToTheCharacter) {
  MenuSession session;
  EXPECT_EQ(session.rowText(1), padded(frame::headerText()));
  for (int row : {2, 3, 4, 10, 11, 12, 23, 24, 25}) EXPECT_EQ(session.rowTrimmed(row), "") << row;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(session.rowText(13 + i), padded(kMenu[i])) << 13 + i;
  EXPECT_EQ(session.cell(20, 8).text, "T");
  EXPECT_EQ(session.cell(18, 43).text, "(");
  EXPECT_EQ(session.cell(22, 42).text, "(");
  // Bright white on black, the cursor hidden outside line input.
  const CellView c = session.cell(13, 3);
  EXPECT_EQ(c.foreground, 15);
  EXPECT_EQ(c.background, 0);
  EXPECT_EQ(session.cell(5, 40).background, 0);
  EXPECT_FALSE(session.cursorVisible());
}

// Keys are handled in order, so once the quit question shows, every key before it has been
// handled; the rest of the screen must be the menu as it was.
TEST(MainMenuE2e, KeysThatDoNothingLeaveTheMenuUnchanged) {
  MenuSession session;
  const std::string before = session.screenText();
  session.send("1345690xZ!");
  for (const char* key :
       {"Up",       "Down",    "Left",   "Home",      "PageDown",  "Insert",    "Delete",
        "F1",       "F10",     "F11",    "F12",       "Shift+F1",  "Ctrl+F1",   "Alt+F1",
        "Shift+F2", "Ctrl+F7", "Alt+F8", "Shift+F12", "Ctrl+Left", "Backspace", "Tab"}) {
    session.sendKey(key);
  }
  session.sendKey("Esc");
  ASSERT_TRUE(session.waitForRow(10, "  Has data been saved?")) << session.screenText();
  ASSERT_TRUE(session.waitForRow(11, "  Really want to quit (Y/N)?")) << session.screenText();
  std::string after = session.screenText();
  // Rows 10 and 11 (the quit question) are the only change.
  const std::size_t rowLength = 80 + 5;
  after.replace(9 * rowLength, 2 * rowLength, before.substr(9 * rowLength, 2 * rowLength));
  EXPECT_EQ(after, before);
}

TEST(MainMenuE2e, TrackLengthRedoFromStartThenGoodEntry) {
  MenuSession session;
  session.send("7");
  ASSERT_TRUE(session.waitForRow(10, "   Enter track length in kilometers?"))
      << session.screenText();
  EXPECT_TRUE(session.cursorVisible());
  EXPECT_EQ(session.cursorRow(), 10);
  EXPECT_EQ(session.cursorColumn(), 38);
  session.send("12abc\r");
  ASSERT_TRUE(session.waitForRow(13, "Enter track length in kilometers?")) << session.screenText();
  EXPECT_EQ(session.rowTrimmed(10), "   Enter track length in kilometers? 12abc");
  EXPECT_EQ(session.rowTrimmed(11), "");
  EXPECT_EQ(session.rowTrimmed(12), "Redo from start");
  session.send("1.5\r");
  ASSERT_TRUE(session.waitForRow(13, kMenu[0])) << session.screenText();
  for (int row : {10, 11, 12}) EXPECT_EQ(session.rowTrimmed(row), "") << row;
  EXPECT_FALSE(session.cursorVisible());
}

TEST(MainMenuE2e, EscThenNoDrawsTheMenuAgain) {
  MenuSession session;
  session.sendKey("Esc");
  ASSERT_TRUE(session.waitForRow(11, "  Really want to quit (Y/N)?")) << session.screenText();
  EXPECT_EQ(session.rowTrimmed(10), "  Has data been saved?");
  EXPECT_TRUE(session.cursorVisible());
  session.send("n\r");
  // The screen is sent top to bottom: once row 11 is blank, row 10 is too.
  ASSERT_TRUE(session.waitForRow(11, "")) << session.screenText();
  EXPECT_EQ(session.rowTrimmed(10), "");
  EXPECT_EQ(session.rowText(13), padded(kMenu[0]));
  EXPECT_FALSE(session.exited());
}

TEST(MainMenuE2e, EscThenYesEndsWithStatusZeroAndRestoresTheTerminal) {
  MenuSession session;
  EXPECT_TRUE(session.altScreen());
  session.sendKey("Esc");
  ASSERT_TRUE(session.waitForRow(11, "  Really want to quit (Y/N)?")) << session.screenText();
  session.send(" y \r");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_FALSE(session.altScreen());
  EXPECT_TRUE(session.cursorVisible());
}

}  // namespace
}  // namespace korvelin::e2e
