/*
 * Checks the help and information pages by running the screen functions against a scripted
 * terminal and comparing the whole screen with an expected one. A Rig supplies the clock, terminal
 * and console; the keys are scripted first, then the function runs until it returns or the script
 * runs out, and which of the two happened tells whether it was still waiting. The expected pages
 * are built from the same text functions that the screens print, so separate text tests pin the
 * number of lines, their width and the headings.
 */
#include "help/help.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frame/main_screens.hpp"
#include "frame/maker.hpp"
#include "help/help_texts.hpp"
#include "support/expected_main_menu.hpp"
#include "support/expected_screen.hpp"
#include "support/scripted_terminal.hpp"

namespace korvelin::help {
namespace {

using console::charKey;
using console::extendedKey;
using console::functionKey;
using console::Key;
using console::Screen;
namespace scan = console::scan;

constexpr Key kEsc = charKey(27);
constexpr Key kEnter = charKey(13);

// A console over a scripted terminal, fresh for every scenario.
struct Rig {
  // The members are built in the order they are declared, and the later ones take the earlier: the
  // terminal needs the clock, the console needs both. The clock counts in seconds, so 36001 in a
  // script is one second after the start.
  console::ScriptedClock clock{36000};
  console::ScriptedTerminal terminal{clock};
  console::Console console{terminal, clock};

  // Runs one screen operation; true if it was still waiting for a key when the script ran out.
  bool runUntilScriptEnds(const std::function<void(console::Console&)>& operation) {
    // ScriptEnded unwinds out of the operation's wait loop, while the console keeps what was drawn
    // up to then; that lets a test look at a page in the middle of its wait. Any other exception
    // passes through and fails the test.
    try {
      operation(console);
      return false;
    } catch (const console::ScriptEnded&) {
      return true;
    }
  }

  // Screen rows count from 1, so row r lands at index r - 1, the layout the expected screens have
  // too.
  std::vector<std::string> rows() const {
    std::vector<std::string> all;
    for (int r = 1; r <= Screen::kRows; ++r) all.push_back(console.screen().rowText(r));
    return all;
  }
};

using expected::ExpectedScreen;

// Written out again instead of taken from helpMenuLines(), so that a change to the menu's text, or
// to the row it is drawn on, shows up as a failure. An intended change has to be made in both
// places.
const std::vector<std::string> kHelpMenuRows = {
    "  PRESS KEY TO SELECT",
    "  (1)  What this software does...",
    "  (2)  How to make it do that...",
    "  (3)  Format 1 Operation",
    "  (4)  Format 2 Operation",
    "  (5)  Format 3 Operation",
    "  (6)  Parting thoughts...",
    "  (7)  ",
    "  (8)  ",
    "  (9)  Exit Help",
};

using expected::kMainMenuRows;

std::vector<std::string> helpMenuScreen() {
  return ExpectedScreen().put(1, 1, frame::headerText()).lines(13, kHelpMenuRows).rows();
}

std::vector<std::string> mainMenuScreen() {
  return ExpectedScreen().put(1, 1, frame::headerText()).lines(13, kMainMenuRows).rows();
}

// Repeats the layout of showHelpPage: the first line on row 5, so a full screen of 18 lines ends
// on row 22, then the prompt on row 23 from column 23.
std::vector<std::string> helpScreenShown(const HelpScreen& screen) {
  ExpectedScreen expected;
  expected.put(1, 1, frame::headerText());
  int row = 5;
  for (std::string_view line : screen.lines) expected.put(row++, 1, line);
  return expected.put(23, 23, screen.prompt).rows();
}

// A failure is reported at these lines and not at the caller's; the SCOPED_TRACE text of the
// calling loop tells which case it was.
void expectCursor(const Rig& rig, int row, int column) {
  EXPECT_EQ(rig.console.screen().cursorRow(), row);
  EXPECT_EQ(rig.console.screen().cursorColumn(), column);
}

// Control characters, tabs included, fail the first comparison. A byte above 127 is negative where
// char is signed and fails the first, or is larger than '~' where char is unsigned and fails the
// second, so it is rejected either way. An empty line passes.
bool isPlainAscii(std::string_view text) {
  for (char ch : text) {
    if (ch < ' ' || ch > '~') return false;
  }
  return true;
}

enum Prompt { next, cont };

// The length of prompts is also the number of screens the page must have, so a screen added to a
// page needs an entry here.
struct PageLayout {
  int page;
  std::string_view title;
  std::vector<Prompt> prompts;  // one per screen
};

const std::vector<PageLayout> kPageLayouts = {
    {1, " What this software DOES", {cont}},
    {2, "How to make this software DO all that:", {cont}},
    {3, "Format 1 Operation", {next, next, cont, cont}},
    {4, "Format 2 Operation:", {next, next, next, cont}},
    {5, "Format 3 Operation:", {next, next, next, next, cont}},
    {6, "Is it really that difficult?", {next, cont}},
};

TEST(HelpTexts, EveryPageHasItsScreensTitleAndPromptsAndFitsItsRows) {
  for (const PageLayout& layout : kPageLayouts) {
    SCOPED_TRACE("page " + std::to_string(layout.page));
    const auto screens = helpPage(layout.page);
    // Fatal on purpose: the loop below indexes layout.prompts by screen, and the next lines read
    // the first two lines of screen one, so a wrong size must stop the test before those reads.
    ASSERT_EQ(screens.size(), layout.prompts.size());
    ASSERT_GE(screens[0].lines.size(), 2u);
    EXPECT_EQ(screens[0].lines[0], layout.title);
    EXPECT_EQ(screens[0].lines[1], "");
    for (std::size_t s = 0; s < screens.size(); ++s) {
      SCOPED_TRACE("screen " + std::to_string(s + 1));
      // Rows 5 to 22, above the prompt's row 23.
      EXPECT_LE(screens[s].lines.size(), 18u);
      // The two prompts are spelled out here, not taken from the constants the pages use, so a
      // change of wording is noticed.
      EXPECT_EQ(screens[s].prompt, layout.prompts[s] == next ? "Press any key for next screen."
                                                             : "Press any key for to continue.");
      for (std::string_view line : screens[s].lines) {
        EXPECT_LE(line.size(), 77u) << line;
        EXPECT_TRUE(isPlainAscii(line)) << line;
      }
    }
  }
  // The page numbers just below and just above the range 1 to 6 give no screens at all.
  EXPECT_TRUE(helpPage(0).empty());
  EXPECT_TRUE(helpPage(7).empty());
}

TEST(HelpTexts, PageSixHasItsTwoFurtherHeadings) {
  const auto screens = helpPage(6);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(std::find(screens[0].lines.begin(), screens[0].lines.end(), "So, you found a bug....."),
            screens[0].lines.end());
  EXPECT_EQ(screens[1].lines[0], "What?!?  You want me to register?!?");
}

TEST(HelpMenu, EveryScreenOfEveryPageIsDrawnThenTheHelpMenuComesBack) {
  for (const PageLayout& layout : kPageLayouts) {
    const auto screens = helpPage(layout.page);
    // s keys after the page's digit leave the page on screen s + 1; one more key ends it.
    for (std::size_t s = 0; s <= screens.size(); ++s) {
      SCOPED_TRACE("page " + std::to_string(layout.page) + " after " + std::to_string(s) + " keys");
      Rig rig;
      // The digit opens the page and each 'x' ends one screen. For page 3 with its four screens,
      // "3xx" stops on the third screen and "3xxxx" is back in the help menu.
      rig.terminal.type(std::to_string(layout.page)).type(std::string(s, 'x'));
      ASSERT_TRUE(rig.runUntilScriptEnds(showHelpMenu));
      if (s < screens.size()) {
        EXPECT_EQ(rig.rows(), helpScreenShown(screens[s]));
        // The prompt on row 23 ends its line, so the cursor waits at the start of row 24; after
        // the help menu it waits on row 23, below the ten menu rows.
        expectCursor(rig, 24, 1);
      } else {
        EXPECT_EQ(rig.rows(), helpMenuScreen());
        expectCursor(rig, 23, 1);
      }
    }
  }
}

// The characters '0' and '7' lie on either side of the range 1 to 6 that opens pages, and '7' and
// '8' are the items the menu shows without a label. After any of these keys the function must
// still be waiting, with the same menu on the screen.
TEST(HelpMenu, KeysThatAreNoItemChangeNothing) {
  const std::vector<Key> keys = {
      charKey('0'),
      charKey('7'),
      charKey('8'),
      charKey('a'),
      charKey('H'),
      charKey(' '),
      kEsc,
      kEnter,
      extendedKey(scan::Up),
      extendedKey(scan::Left),
      functionKey(1),
      functionKey(11),
  };
  for (const Key& key : keys) {
    SCOPED_TRACE("key " + std::to_string(key.code) + "/" + std::to_string(key.scan));
    Rig rig;
    rig.terminal.press(key);
    ASSERT_TRUE(rig.runUntilScriptEnds(showHelpMenu));
    EXPECT_EQ(rig.rows(), helpMenuScreen());
    expectCursor(rig, 23, 1);
  }
}

TEST(HelpMenu, NineLeavesForACompleteMainMenu) {
  Rig rig;
  // Five keys that do nothing come before the 9, so the test also shows that they neither leave
  // the menu nor swallow the key that does.
  rig.terminal.press(kEsc).type("07a").press(extendedKey(scan::Down)).type("9");
  ASSERT_FALSE(rig.runUntilScriptEnds(showHelpMenu));
  EXPECT_EQ(rig.rows(), mainMenuScreen());
  expectCursor(rig, 23, 1);
  // No key is left over: the 9 was the last one read, and leaving the menu asks for no further
  // key.
  EXPECT_EQ(rig.terminal.remaining(), 0u);
}

TEST(HelpMenu, NineTypedRightAfterOneAnswersThePageAndTheHelpMenuWaits) {
  Rig rig;
  rig.terminal.type("19");
  // Still in the help menu: the 9 was used up by page 1's prompt.
  ASSERT_TRUE(rig.runUntilScriptEnds(showHelpMenu));
  EXPECT_EQ(rig.rows(), helpMenuScreen());
  expectCursor(rig, 23, 1);
}

TEST(HelpMenu, AnyKeyOnAPageOnlyEndsThatScreen) {
  // In the menus '2' and '9' have a meaning of their own; on a page they must neither open page 2
  // nor leave the help. Page 1 has a single screen, so one key is enough to return.
  const std::vector<Key> keys = {kEsc, charKey('2'), charKey('9'), kEnter, extendedKey(scan::Up)};
  for (const Key& key : keys) {
    SCOPED_TRACE("key " + std::to_string(key.code) + "/" + std::to_string(key.scan));
    Rig rig;
    rig.terminal.type("1").press(key);
    ASSERT_TRUE(rig.runUntilScriptEnds(showHelpMenu));
    EXPECT_EQ(rig.rows(), helpMenuScreen());
  }
}

TEST(HelpMenu, ALabelledFunctionKeyTypesItsLabelOneKeyReadAtATime) {
  // F1's "1" opens page 1 and its "9" answers the page's prompt.
  Rig rig;
  // One press of F1 has to supply two separate reads, "1" and then "9". If both characters came
  // back in one read, showHelpMenu would match neither an item nor the exit, and no page would
  // open.
  rig.console.setKeyLabel(1, "19");
  rig.terminal.press(functionKey(1));
  ASSERT_TRUE(rig.runUntilScriptEnds(showHelpMenu));
  EXPECT_EQ(rig.rows(), helpMenuScreen());

  // A further key labelled "9" then leaves the help menu.
  Rig leaving;
  leaving.console.setKeyLabel(1, "19");
  leaving.console.setKeyLabel(2, "9");
  leaving.terminal.press(functionKey(1)).press(functionKey(2));
  ASSERT_FALSE(leaving.runUntilScriptEnds(showHelpMenu));
  EXPECT_EQ(leaving.rows(), mainMenuScreen());
}

// The information pages.

TEST(InfoTexts, AboutPageHasThreeParagraphsEndingInTheMakersGreeting) {
  // The page is printed from row 4 on, so the line for a row has the index row - 4; the checks
  // below are written with row numbers for that reason.
  const std::vector<std::string> lines = aboutLines();
  ASSERT_EQ(lines.size(), 18u);  // rows 4 to 21
  EXPECT_EQ(lines[11 - 4], "");
  EXPECT_EQ(lines[18 - 4], "");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 75u) << "row " << i + 4;
    EXPECT_TRUE(isPlainAscii(lines[i])) << "row " << i + 4;
    if (i + 4 != 11 && i + 4 != 18) {
      EXPECT_NE(lines[i], "") << "row " << i + 4;
    }
  }
  EXPECT_NE(lines.back().find(maker::kName), std::string::npos);
}

TEST(InfoTexts, ContactPageShowsTheMakersAddressesRowByRow) {
  const std::string name(maker::kName);
  const std::vector<std::string> expected = {
      "Email address:",
      "",
      "home:  " + std::string(maker::kEmailHome),
      "",
      "World Wide Web:",
      "",
      "work:  " + std::string(maker::kWebWork),
      "home:  " + std::string(maker::kWebHome) + "  (the download site of this software)",
      "trailer:  " + std::string(maker::kWebTrailer),
      "",
      "Snailmail:",
      "",
      name,
      std::string(maker::kStreet),
      std::string(maker::kTown),
      std::string(maker::kCountry),
      "",
      "Drop me a line and let me know what you think about this software.",
  };
  EXPECT_EQ(contactLines(), expected);
}

TEST(InfoTexts, RegisteringRowsFromTwelveOnAreWideEnoughToCoverTheMenu) {
  const std::vector<std::string> lines = registeringLines();
  ASSERT_EQ(lines.size(), 20u);  // rows 4 to 23
  std::size_t widestMenuRow = 0;
  // Takes the width from the expected menu rows, so a longer menu item raises the demand on the
  // padding by itself.
  for (const std::string& menuRow : kMainMenuRows)
    widestMenuRow = std::max(widestMenuRow, menuRow.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 4;
    EXPECT_LT(lines[i].size(), 80u) << "row " << row;
    EXPECT_TRUE(isPlainAscii(lines[i])) << "row " << row;
    if (row >= 12) {
      EXPECT_GE(lines[i].size(), std::max<std::size_t>(71, widestMenuRow)) << "row " << row;
    }
  }
  // With start position 0, rfind can match only at the front of the string, so a result of 0 means
  // the row starts with that text. The whole row cannot be compared, since it ends in padding.
  EXPECT_EQ(lines[17 - 4].rfind("Email addresses:  " + std::string(maker::kEmailHome), 0), 0u);
  EXPECT_EQ(lines[19 - 4].rfind("Snailmail:     " + std::string(maker::kName), 0), 0u);
  EXPECT_EQ(lines[20 - 4].rfind(std::string(15, ' ') + std::string(maker::kStreet), 0), 0u);
  EXPECT_EQ(
      lines[23 - 4].rfind("Drop me a line and let me know what you think about this software.", 0),
      0u);
  // These rows look empty but consist of blanks, because they have to wipe out menu text;
  // comparing them with "" would fail.
  for (int row : {16, 18, 22}) {
    EXPECT_EQ(lines[row - 4].find_first_not_of(' '), std::string::npos) << "row " << row;
  }
}

struct InfoPage {
  const char* name;
  void (*show)(console::Console&);
  std::vector<std::string> (*lines)();
  int promptRow;
  int cursorRow;
  int cursorColumn;
};

// The cursor column on the last entry comes from the prompt: it starts in column 23 and has 25
// characters, so the cursor stops in column 48 of the same row.
const std::vector<InfoPage> kInfoPages = {
    {"about", showAboutPage, aboutLines, 23, 24, 1},
    {"contact", showContactPage, contactLines, 23, 24, 1},
    // The prompt does not end its line on row 24, or the page would scroll.
    {"registering", showRegisteringPage, registeringLines, 24, 24, 23 + 25},
};

// The main menu is drawn first, as it is when a user opens one of these pages, so that text left
// over from it would show in the comparison.
TEST(InfoPages, EachPageShowsItsRowsAndPromptOverTheMainMenu) {
  for (const InfoPage& page : kInfoPages) {
    SCOPED_TRACE(page.name);
    Rig rig;
    frame::drawHeader(rig.console);
    frame::drawMainMenu(rig.console);
    ASSERT_TRUE(rig.runUntilScriptEnds(page.show));
    const auto expected = ExpectedScreen()
                              .put(1, 1, frame::headerText())
                              .lines(4, page.lines())
                              .put(page.promptRow, 23, "Press any key to continue")
                              .rows();
    // For the registering page, drawn without a clear, this shows that no menu text is left.
    EXPECT_EQ(rig.rows(), expected);
    expectCursor(rig, page.cursorRow, page.cursorColumn);
  }
}

TEST(InfoPages, AnyKeyOnlyReturnsToTheMainMenuAndIsDiscarded) {
  // Holds keys that are items of the main menu, such as '2', '8' and 'h', to show that the key
  // ending a page is not passed on to the menu.
  const std::vector<Key> keys = {kEsc,         charKey('2'),          charKey('8'),
                                 charKey('h'), extendedKey(scan::Up), functionKey(10)};
  for (const InfoPage& page : kInfoPages) {
    for (const Key& key : keys) {
      SCOPED_TRACE(std::string(page.name) + " key " + std::to_string(key.code) + "/" +
                   std::to_string(key.scan));
      Rig rig;
      rig.terminal.press(key);
      ASSERT_FALSE(rig.runUntilScriptEnds(page.show));
      EXPECT_EQ(rig.rows(), mainMenuScreen());
      expectCursor(rig, 23, 1);
      EXPECT_EQ(rig.terminal.remaining(), 0u);
      // An empty read shows that the console holds no key back either.
      EXPECT_EQ(rig.console.readKey(), "");
    }
  }
}

TEST(InfoPages, TheWaitForAKeyIsACheckPoint) {
  Rig rig;
  int handled = 0;
  // The counter is captured by reference and must be exactly 1 at the end: 0 would mean that the
  // wait ran no check point, 2 that the handler ran twice for one press.
  rig.console.bindKey(1, [&handled] { ++handled; });
  rig.console.armKey(1);
  // The handler runs at the next pass of the wait, before the key a second later ends it.
  rig.terminal.press(functionKey(1)).at(36001).press(charKey('x'));
  ASSERT_FALSE(rig.runUntilScriptEnds(showAboutPage));
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(rig.rows(), mainMenuScreen());
}

}  // namespace
}  // namespace korvelin::help
