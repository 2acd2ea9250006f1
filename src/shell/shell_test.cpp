/*
 * Runs the shell against a scripted terminal and clock and checks the screen, the run's set-up and
 * the exit that follow. A test queues answer lines and keys, then runs the shell, which ends
 * either by returning its status or by a ScriptEnded thrown when it wants input beyond the script.
 * The screen is then read as it stood at that moment, so a question still waiting for its answer
 * can be checked. The tables of answers build a new console, file system and shell for each case,
 * so no units or track length carry over.
 */
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frame/main_screens.hpp"
#include "support/expected_main_menu.hpp"
#include "support/memory_file_system.hpp"
#include "support/scripted_terminal.hpp"

namespace korvelin::shell {
namespace {

using console::charKey;
using console::extendedKey;
using console::functionKey;

// A row of the screen with its trailing blanks cut, for readable comparisons.
std::string row(const console::Console& console, int r) {
  std::string text = console.screen().rowText(r);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased and the row compares equal to "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> rows(const console::Console& console) {
  std::vector<std::string> all;
  for (int r = 1; r <= console::Screen::kRows; ++r) all.push_back(row(console, r));
  return all;
}

// The menu rows with their trailing blanks cut, as row() gives them.
std::string menuRow(int r) {
  // The expected rows count from 0 and the menu starts on screen row 13, so row 22 is entry 9; r
  // must not be below 13.
  std::string text = expected::kMainMenuRows[r - 13];
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class ShellTest : public ::testing::Test {
 protected:
  // Runs the program until the script runs out; false if it ended by itself. A run cannot be
  // resumed: each test scripts its whole scenario first.
  bool runUntilScriptEnds() {
    try {
      // status_ is set only when run() returns; a thrown ScriptEnded leaves it at -1, which is no
      // exit status of the shell.
      status_ = shell_.run();
      return false;
    } catch (const console::ScriptEnded&) {
      return true;
    }
  }

  // Rows 2 to 12 must be blank, which also proves that a question asked on row 10 was cleared
  // before the menu was drawn.
  void expectMainMenu() {
    EXPECT_EQ(row(console_, 1), frame::headerText());
    for (int r = 2; r <= 12; ++r) EXPECT_EQ(row(console_, r), "") << "row " << r;
    for (int r = 13; r <= 22; ++r) EXPECT_EQ(row(console_, r), menuRow(r)) << "row " << r;
    EXPECT_EQ(console_.screen().cursorRow(), 23);
    EXPECT_EQ(console_.screen().cursorColumn(), 1);
  }

  // The order of these members matters: the terminal is built from the clock, the console from
  // both, and the shell keeps references to the console and the files, so it comes after them.
  console::ScriptedClock clock_{36000};
  console::ScriptedTerminal terminal_{clock_};
  console::Console console_{terminal_, clock_};
  system::MemoryFileSystem files_;
  Shell shell_{console_, files_};
  int status_ = -1;
};

TEST_F(ShellTest, UnitsQuestionIsAskedUntilTheAnswerStartsWithMOrI) {
  terminal_.line("yes");
  ASSERT_TRUE(runUntilScriptEnds());
  // Asked again on a cleared screen, with the console's "? " after the question's own.
  EXPECT_EQ(row(console_, 10), "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??");
  EXPECT_EQ(row(console_, 11), "");
}

TEST_F(ShellTest, UnitsAnswerWithLeadingBlankIsEnglish) {
  // The first answer is refused, and the second is taken although a blank stands before its
  // letter.
  terminal_.line("yes").line(" i");
  ASSERT_TRUE(runUntilScriptEnds());
  EXPECT_EQ(shell_.runModel().setUp().units, run::Units::kEnglish);
  expectMainMenu();
}

TEST_F(ShellTest, UnitsAnswersTable) {
  struct Case {
    std::string answer;
    std::optional<run::Units> units;  // none: the question is asked again
  };
  constexpr auto kMetric = run::Units::kMetric;
  constexpr auto kEnglish = run::Units::kEnglish;
  // The first letter decides, in either case, and quotes around it do not count; an empty answer
  // or another letter brings the question back.
  for (const Case& c : std::vector<Case>{{"m", kMetric},
                                         {"Metric", kMetric},
                                         {"I", kEnglish},
                                         {"imperial", kEnglish},
                                         {"", std::nullopt},
                                         {"k", std::nullopt},
                                         {"\"m\"", kMetric}}) {
    console::ScriptedClock clock{0};
    console::ScriptedTerminal terminal{clock};
    console::Console console{terminal, clock};
    system::MemoryFileSystem files;
    Shell shell{console, files};
    terminal.line(c.answer);
    // The script ends in both outcomes, at the repeated question or at the menu, so the exception
    // alone does not tell them apart; row 10 does.
    EXPECT_THROW(shell.run(), console::ScriptEnded);
    // rfind from position 0 can match only at the start of the row, so this tests for a prefix.
    const bool askedAgain = row(console, 10).rfind("  ENTER 'm' FOR METRIC", 0) == 0;
    EXPECT_EQ(askedAgain, !c.units.has_value()) << "answer '" << c.answer << "'";
    if (c.units) {
      EXPECT_EQ(shell.runModel().setUp().units, *c.units) << "answer '" << c.answer << "'";
    }
  }
}

TEST_F(ShellTest, MainMenuStartsWithBrightWhiteOnBlack) {
  terminal_.line("m");
  ASSERT_TRUE(runUntilScriptEnds());
  expectMainMenu();
  EXPECT_EQ(console_.screen().cell(13, 3).attr, console::colourAttr(15, 0));
}

TEST_F(ShellTest, KeysThatAreNoMenuItemChangeNothing) {
  terminal_.line("m");
  ASSERT_TRUE(runUntilScriptEnds());
  // The text of the whole screen is kept, so anything a key draws shows up as a differing row;
  // colours are not compared.
  const std::vector<std::string> before = rows(console_);
  // The digits 2 and 7 are left out because they are menu items: the timing screen and the track
  // length.
  for (char ch : std::string("0134569xZ ,\r\t")) terminal_.press(charKey(ch));
  terminal_.press(extendedKey(console::scan::Up)).press(functionKey(1)).press(functionKey(11));
  terminal_.press(extendedKey(console::scan::ShiftF1));
  ASSERT_TRUE(runUntilScriptEnds());
  EXPECT_EQ(rows(console_), before);
  EXPECT_EQ(terminal_.bells(), 0);
}

TEST_F(ShellTest, TrackLengthWithABadEntryIsAskedAgainBelow) {
  // The line "i" answers the units question, the key 7 opens the track length from the menu, and
  // "12abc" is refused because letters follow the number.
  terminal_.line("i").type("7").line("12abc");
  ASSERT_TRUE(runUntilScriptEnds());
  EXPECT_EQ(row(console_, 10), "   Enter track length in miles? 12abc");
  EXPECT_EQ(row(console_, 11), "");
  EXPECT_EQ(row(console_, 12), "Redo from start");
  // The question again from column 1, over the menu's first row.
  EXPECT_EQ(row(console_, 13), "Enter track length in miles?");
}

TEST_F(ShellTest, TrackLengthAfterABadEntryIsStoredAndTheMenuDrawnAgain) {
  // Blanks around the number and a missing leading zero are accepted, so " .75 " is stored as
  // 0.75.
  terminal_.line("i").type("7").line("12abc").line(" .75 ");
  ASSERT_TRUE(runUntilScriptEnds());
  EXPECT_FLOAT_EQ(shell_.runModel().setUp().trackLength, 0.75f);
  expectMainMenu();
}

TEST_F(ShellTest, TrackLengthInKilometresForMetric) {
  terminal_.line("m").type("7");
  ASSERT_TRUE(runUntilScriptEnds());
  EXPECT_EQ(row(console_, 10), "   Enter track length in kilometers?");
}

TEST_F(ShellTest, TrackLengthKeepsTheLatestEntryAndAnEmptyOneIsZero) {
  terminal_.line("m").type("7").line("1.2");
  ASSERT_TRUE(runUntilScriptEnds());
  EXPECT_FLOAT_EQ(shell_.runModel().setUp().trackLength, 1.2f);

  // The second scenario needs its own shell, since the first one's run has already been broken off
  // by the exception.
  console::ScriptedClock clock{0};
  console::ScriptedTerminal terminal{clock};
  console::Console console{terminal, clock};
  system::MemoryFileSystem files;
  Shell shell{console, files};
  // 1.2 is entered first so that the final 0 can only come from the empty entry, not from a length
  // that was never set.
  terminal.line("m").type("7").line("1.2").type("7").line("");
  EXPECT_THROW(shell.run(), console::ScriptEnded);
  EXPECT_EQ(shell.runModel().setUp().trackLength, 0.0f);
}

TEST_F(ShellTest, QuitQuestionAnswers) {
  struct Case {
    std::string answer;
    bool quits;
  };
  // Only a lone y counts as yes, in either case and with blanks or quotes around it; "yes" does
  // not quit, unlike the units question, where the first letter is enough.
  for (const Case& c : std::vector<Case>{{"y", true},
                                         {"Y", true},
                                         {"  y  ", true},
                                         {"\"y\"", true},
                                         {"yes", false},
                                         {"n", false},
                                         {"", false}}) {
    console::ScriptedClock clock{0};
    console::ScriptedTerminal terminal{clock};
    console::Console console{terminal, clock};
    system::MemoryFileSystem files;
    Shell shell{console, files};
    // Key code 27 is Escape, which asks the quit question from the menu.
    terminal.line("m").press(charKey(27)).line(c.answer);
    if (c.quits) {
      EXPECT_EQ(shell.run(), 0) << "answer '" << c.answer << "'";
      EXPECT_TRUE(shell.quitConfirmed());
      // The program ends on a cleared screen.
      EXPECT_EQ(console.screen().rowText(13), std::string(80, ' '));
    } else {
      // An answer other than y leads back to the menu, where the shell wants another key and the
      // script has none left.
      EXPECT_THROW(shell.run(), console::ScriptEnded) << "answer '" << c.answer << "'";
      EXPECT_FALSE(shell.quitConfirmed());
      EXPECT_EQ(row(console, 10), "") << "the menu is drawn afresh";
      EXPECT_EQ(row(console, 22), menuRow(22));
    }
  }
}

TEST_F(ShellTest, QuitQuestionStandsOverTheMenu) {
  terminal_.line("m").press(charKey(27));
  ASSERT_TRUE(runUntilScriptEnds());
  EXPECT_EQ(row(console_, 10), "  Has data been saved?");
  EXPECT_EQ(row(console_, 11), "  Really want to quit (Y/N)?");
  // The menu's first row is still there, so the question is written over the screen without
  // clearing it.
  EXPECT_EQ(row(console_, 13), menuRow(13));
}

}  // namespace
}  // namespace korvelin::shell
