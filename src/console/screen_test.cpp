/*
 * Checks the screen model through its public interface, comparing whole rows, colour attributes,
 * the cursor and the changed-row bits. Most of the cases concern edges: the delayed wrap after
 * column 80, scrolling from rows 24 and 25, and the legend row staying apart from the text window.
 * Helpers turn the screen into strings so that a test can state an expected picture and compare it
 * in one step. Cases that scroll start from a filled text window, where a lost or repeated row
 * shows up at once.
 */
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvelin::console {
namespace {

// A row with its trailing blanks cut.
std::string trimmed(const Screen& screen, int row) {
  std::string text = screen.rowText(row);
  // On a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The whole screen, one trimmed text per row.
std::vector<std::string> rows(const Screen& screen) {
  std::vector<std::string> all;
  for (int row = 1; row <= Screen::kRows; ++row) all.push_back(trimmed(screen, row));
  return all;
}

// The attributes of a row as letters: 'c' for current, 'L' for the legend colours, '?' else.
std::string attrs(const Screen& screen, int row, std::uint8_t current) {
  std::string text;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    const std::uint8_t attr = screen.cell(row, column).attr;
    // The current attribute is tested first, so a cell matching both it and the legend colours
    // reads as 'c'.
    text += attr == current ? 'c' : attr == Screen::kLegendAttr ? 'L' : '?';
  }
  return text;
}

// Every test gets a fresh screen_, so colours, labels and scroll counts do not carry over.
class ScreenTest : public ::testing::Test {
 protected:
  // Writes "row N" on each of rows 1 to 24 and leaves the cursor at row 24, column 1.
  void fillTextWindow() {
    for (int row = 1; row <= Screen::kTextRows; ++row) {
      screen_.moveCursor(row, 1);
      // The line is left open on purpose: ending it on row 24 would scroll "row 1" away.
      screen_.printText("row " + std::to_string(row), false);
    }
    screen_.moveCursor(Screen::kTextRows, 1);
  }

  // The picture fillTextWindow leaves, with index r - 1 for row r. The 25th entry is empty and
  // stands for row 25; tests that have something there overwrite it.
  std::vector<std::string> filledRows() {
    std::vector<std::string> all;
    for (int row = 1; row <= Screen::kTextRows; ++row) all.push_back("row " + std::to_string(row));
    all.push_back("");
    return all;
  }

  void expectCursor(int row, int column) {
    EXPECT_EQ(screen_.cursorRow(), row);
    EXPECT_EQ(screen_.cursorColumn(), column);
  }

  Screen screen_;
};

TEST_F(ScreenTest, StartsBlankInLightGreyOnBlackWithCursorHome) {
  EXPECT_EQ(rows(screen_), std::vector<std::string>(25, ""));
  EXPECT_EQ(screen_.currentAttr(), colourAttr(7, 0));
  for (int row = 1; row <= Screen::kRows; ++row) EXPECT_EQ(attrs(screen_, row, 0x07), std::string(80, 'c'));
  expectCursor(1, 1);
  EXPECT_FALSE(screen_.legendShown());
}

TEST_F(ScreenTest, PrintsAtTheCursorInTheCurrentColours) {
  screen_.setColours(15, 1);
  screen_.moveCursor(3, 5);
  screen_.printText("Hello", false);
  EXPECT_EQ(trimmed(screen_, 3), "    Hello");
  expectCursor(3, 10);
  EXPECT_EQ(screen_.cell(3, 5).attr, colourAttr(15, 1));
  // Column 10 is where the cursor now stands; nothing was written there, so it keeps the starting
  // colours.
  EXPECT_EQ(screen_.cell(3, 10).attr, colourAttr(7, 0));

  screen_.printText("!", true);
  EXPECT_EQ(trimmed(screen_, 3), "    Hello!");
  expectCursor(4, 1);
}

TEST_F(ScreenTest, TextFromColumn75IsSplitAtColumn80) {
  screen_.moveCursor(5, 75);
  screen_.printText("0123456789", false);
  // Columns 75 to 80 hold six characters, and the other four continue on row 6, leaving the cursor
  // at column 5.
  EXPECT_EQ(screen_.rowText(5).substr(74), "012345");
  EXPECT_EQ(trimmed(screen_, 6), "6789");
  expectCursor(6, 5);
}

TEST_F(ScreenTest, FullRowLeavesTheCursorPastTheEndUntilTheNextCharacter) {
  screen_.moveCursor(7, 1);
  screen_.printText(std::string(80, 'x'), false);
  expectCursor(7, 81);
  // Neither an empty text nor a move away from the end needs a fresh row.
  screen_.printText("", false);
  expectCursor(7, 81);
  screen_.printText("y", false);
  // The pending wrap happens now: "y" lands in row 8, column 1, and the cursor moves on to column
  // 2.
  expectCursor(8, 2);
  EXPECT_EQ(trimmed(screen_, 8), "y");
}

TEST_F(ScreenTest, EightyCharactersAndEndLineAdvanceOneRow) {
  screen_.moveCursor(7, 1);
  screen_.printText(std::string(80, 'x'), true);
  // The full row's pending wrap and the line end count as one step, so row 8 is next and not row
  // 9.
  expectCursor(8, 1);
  screen_.printText("y", false);
  EXPECT_EQ(trimmed(screen_, 8), "y");
  EXPECT_EQ(trimmed(screen_, 9), "");
}

TEST_F(ScreenTest, MoveCursorEndsThePastTheEndState) {
  screen_.moveCursor(7, 1);
  screen_.printText(std::string(80, 'x'), false);
  // Column 80 is a real cell again, so "y" replaces the last "x" instead of wrapping to row 8.
  screen_.moveCursor(7, 80);
  screen_.printText("y", false);
  EXPECT_EQ(screen_.rowText(7), std::string(79, 'x') + "y");
  expectCursor(7, 81);
}

TEST_F(ScreenTest, EmptyTextWithEndLineOnlyEndsTheLine) {
  screen_.moveCursor(2, 30);
  screen_.printText("", true);
  expectCursor(3, 1);
  EXPECT_EQ(rows(screen_), std::vector<std::string>(25, ""));
}

TEST_F(ScreenTest, EndLineOnRow24ScrollsTheTextWindowAndLeavesTheLegend) {
  screen_.setKeyLabel(9, "Initize");
  screen_.showKeyLegend();
  fillTextWindow();
  const std::string legend = screen_.rowText(25);
  const std::string legendAttrs = attrs(screen_, 25, 0x07);
  // The colours change after the legend was drawn, so a redraw during the scroll would show up in
  // the attributes compared below.
  screen_.setColours(15, 1);
  screen_.printText("", true);

  std::vector<std::string> expected = filledRows();
  expected.erase(expected.begin());
  // Erasing the first entry moved everything up, row 25 included; the blank inserted at index 23
  // is the new row 24 and puts row 25 back at index 24.
  expected.insert(expected.begin() + 23, "");
  // Taken from the screen itself so that the vectors can be compared whole; the legend's real
  // check is the comparison with the saved text below.
  expected[24] = trimmed(screen_, 25);
  EXPECT_EQ(rows(screen_), expected);
  EXPECT_EQ(screen_.rowText(25), legend);
  EXPECT_EQ(attrs(screen_, 25, 0x07), legendAttrs);
  expectCursor(24, 1);
  // The new row 24 is blank in the current background.
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen_.cell(24, column).attr >> 4, 1);
}

TEST_F(ScreenTest, TextRunningPastRow24ScrollsOncePerRow) {
  fillTextWindow();
  // The "a" run overwrites "row 24", the first "b" scrolls once and the first "c" scrolls again.
  // The three pieces end on rows 22, 23 and 24.
  screen_.printText(std::string(80, 'a') + std::string(80, 'b') + "cc", false);
  std::vector<std::string> expected = filledRows();
  expected.erase(expected.begin(), expected.begin() + 2);
  // With two rows gone, index 21 is the old "row 24", which the "a" run has replaced.
  expected[21] = std::string(80, 'a');
  expected.insert(expected.begin() + 22, std::string(80, 'b'));
  expected.insert(expected.begin() + 23, "cc");
  EXPECT_EQ(rows(screen_), expected);
  expectCursor(24, 3);
}

TEST_F(ScreenTest, FromRow25WithTheLegendHiddenTheNextRowIs24AfterAScroll) {
  fillTextWindow();
  screen_.moveCursor(25, 1);
  screen_.printText(std::string(80, 'z') + "ab", true);

  // One scroll for the wrap to "ab" on row 24, one more for endLine.
  std::vector<std::string> expected = filledRows();
  // Both scrolls move only rows 1 to 24: "row 24" ends on row 22 and "ab" on row 23, while the "z"
  // run stays on row 25.
  expected.erase(expected.begin(), expected.begin() + 2);
  expected.insert(expected.begin() + 22, "ab");
  expected.insert(expected.begin() + 23, "");
  expected[24] = std::string(80, 'z');
  EXPECT_EQ(rows(screen_), expected);
  expectCursor(24, 1);
  EXPECT_EQ(screen_.scrollCount(), 2u);
}

TEST_F(ScreenTest, ClearScreenBlanksTheTextWindowAndKeepsAShownLegend) {
  screen_.setKeyLabel(10, "Quit");
  screen_.showKeyLegend();
  fillTextWindow();
  const std::string legend = screen_.rowText(25);
  // New colours before the clear let the test see that blanks take the current background and that
  // the legend is drawn again.
  screen_.setColours(15, 1);
  screen_.clearScreen();

  std::vector<std::string> expected(24, "");
  expected.push_back(trimmed(screen_, 25));
  EXPECT_EQ(rows(screen_), expected);
  EXPECT_EQ(screen_.rowText(25), legend);
  expectCursor(1, 1);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(attrs(screen_, row, colourAttr(15, 1)), std::string(80, 'c')) << "row " << row;
  }
  // The redrawn legend takes the current colours outside its label fields.
  EXPECT_EQ(screen_.cell(25, 1).attr, colourAttr(15, 1));
}

TEST_F(ScreenTest, ClearScreenWithTheLegendHiddenBlanksRow25) {
  // Row 25 can be reached here because the legend is hidden; with it shown the cursor would stop
  // at row 24.
  screen_.moveCursor(25, 1);
  screen_.printText("on the legend row", false);
  screen_.clearScreen();
  EXPECT_EQ(rows(screen_), std::vector<std::string>(25, ""));
  expectCursor(1, 1);
}

TEST_F(ScreenTest, LegendCellsAreDrawnExactly) {
  screen_.setColours(15, 0);
  // A label of spaces is not empty, so its field gets the legend colours although no text is
  // visible in it.
  screen_.setKeyLabel(1, "      ");
  // Nineteen characters are cut to 15 when stored, and the legend then shows the first six.
  screen_.setKeyLabel(2, "ABCDEFGHIJKLMNOPQRS");
  screen_.setKeyLabel(3, "ab");
  screen_.setKeyLabel(9, "Initize");
  screen_.setKeyLabel(10, "Quit");
  EXPECT_EQ(screen_.keyLabel(2), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(trimmed(screen_, 25), "");  // labels alone draw nothing while hidden
  screen_.showKeyLegend();

  const std::string text = "1       "
                           "2ABCDEF "
                           "3ab     "
                           "4       "
                           "5       "
                           "6       "
                           "7       "
                           "8       "
                           "9Initiz "
                           "10Quit  ";
  // Numbers and the gaps after the fields take the current colours. Keys 4 to 8 have no label, so
  // their fields do too; key 10 shows two number cells and five field cells.
  const std::string colours = "cLLLLLLc"
                              "cLLLLLLc"
                              "cLLLLLLc"
                              "cccccccc"
                              "cccccccc"
                              "cccccccc"
                              "cccccccc"
                              "cccccccc"
                              "cLLLLLLc"
                              "ccLLLLLc";
  EXPECT_EQ(screen_.rowText(25), text);
  EXPECT_EQ(attrs(screen_, 25, colourAttr(15, 0)), colours);
}

TEST_F(ScreenTest, SetKeyLabelRedrawsAShownLegend) {
  screen_.showKeyLegend();
  EXPECT_EQ(screen_.rowText(25), "1       2       3       4       5       6       7       "
                                 "8       9       10      ");
  screen_.setKeyLabel(4, "Car 4 long name");
  // Key 4 starts at offset (4 - 1) * 8 = 24. Its six-cell field holds "Car 4 " with the label's
  // own space, and the separator adds the second blank.
  EXPECT_EQ(screen_.rowText(25).substr(24, 8), "4Car 4  ");
  EXPECT_EQ(attrs(screen_, 25, 0x07).substr(24, 8), "cLLLLLLc");
  screen_.setKeyLabel(4, "");
  // Emptying the label returns its field to the current colours, not just to blanks.
  EXPECT_EQ(attrs(screen_, 25, 0x07).substr(24, 8), "cccccccc");
}

TEST_F(ScreenTest, TheLegendNeverMovesTheCursor) {
  screen_.moveCursor(10, 1);
  screen_.printText(std::string(80, 'x'), false);
  screen_.showKeyLegend();
  // Column 81 must survive drawing the legend; losing it would make the next character overwrite a
  // cell or skip the wrap.
  expectCursor(10, 81);
  screen_.setKeyLabel(1, "abc");
  expectCursor(10, 81);
  screen_.clearScreen();
  screen_.moveCursor(12, 7);
  screen_.hideKeyLegend();
  expectCursor(12, 7);
  screen_.printText("x", false);
  EXPECT_EQ(trimmed(screen_, 12), "      x");
}

TEST_F(ScreenTest, ShowAndHideActOnlyOnAChange) {
  screen_.showKeyLegend();
  const std::string before = attrs(screen_, 25, 0x07);
  // A colour change makes an unwanted redraw visible, since the text alone would look the same.
  screen_.setColours(15, 1);
  screen_.showKeyLegend();  // already shown: not drawn again in the new colours
  EXPECT_EQ(attrs(screen_, 25, 0x07), before);

  screen_.hideKeyLegend();
  EXPECT_EQ(trimmed(screen_, 25), "");
  screen_.moveCursor(25, 1);
  screen_.printText("kept", false);
  screen_.hideKeyLegend();  // already hidden: row 25 is not blanked again
  EXPECT_EQ(trimmed(screen_, 25), "kept");
}

TEST_F(ScreenTest, TheCursorStaysOffTheLegendRowWhileItIsShown) {
  screen_.moveCursor(25, 3);
  screen_.showKeyLegend();
  // Showing the legend moves a cursor on row 25 up to row 24; the later move to row 25 is clamped
  // to 24, so "abc" misses the legend.
  EXPECT_EQ(screen_.cursorRow(), 24);
  const std::string legend = screen_.rowText(25);
  screen_.moveCursor(25, 1);
  screen_.printText("abc", false);
  EXPECT_EQ(screen_.rowText(25), legend);
}

TEST_F(ScreenTest, ControlCharactersAreStoredAsTheirBytes) {
  // NUL shows as a blank on the terminal; other control bytes show as their PC glyphs.
  screen_.printText(std::string("a\0\x07\r\n\x1b", 6), false);
  // Six bytes advance six columns: carriage return and line feed are stored like any other
  // character and do not move to another row.
  expectCursor(1, 7);
  EXPECT_EQ(screen_.rowText(1).substr(0, 6), std::string("a\0\x07\r\n\x1b", 6));
}

TEST_F(ScreenTest, OnlyChangedRowsAreMarked) {
  screen_.showKeyLegend();
  // A new screen has every row marked and showing the legend marks row 25, so the bits are cleared
  // before measuring.
  screen_.clearDirty();
  screen_.moveCursor(5, 1);
  EXPECT_EQ(screen_.dirtyRows(), 0u);
  screen_.printText("x", false);
  // Row 5 is bit 4; the cursor move before it changed no cell and marked nothing.
  EXPECT_EQ(screen_.dirtyRows(), 1u << 4);

  screen_.clearDirty();
  screen_.moveCursor(24, 1);
  screen_.printText("", true);
  EXPECT_EQ(screen_.dirtyRows(), (1u << 24) - 1);  // the text window, not the legend
}

}  // namespace
}  // namespace korvelin::console
