/*
 * Drives a Console through a scripted clock and terminal, and checks what it reads, prints and
 * runs. A test queues keystrokes for moments of the script, then calls the console, whose polls
 * and waits take them in. Keys that are not trapped come back from reads or line input, while
 * trapped ones leave marks whose handlers run at the next check point and write to a log. The
 * fixtures build on each other: plain console, logged key handlers, then the Delete, Insert and
 * Home prefixes. A wait that blocks on an empty script throws ScriptEnded, so a test that should
 * not block fails instead of hanging.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/scripted_terminal.hpp"

namespace korvelin::console {
namespace {

using namespace std::string_literals;

const Key kEnter = charKey(13);
const Key kEsc = charKey(27);

// Starts each test at clock value 1000 with an empty script. The members depend on each other in
// declaration order: the terminal takes the clock, and the console keeps references to both, so it
// must be built last and destroyed first.
class ConsoleTest : public ::testing::Test {
 protected:
  std::string row(int r) const {
    std::string text = console_.screen().rowText(r);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased and an empty row compares equal to "". Trailing blanks that were printed or typed
    // are therefore not visible to these tests.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  void expectCursor(int row, int column) const {
    EXPECT_EQ(console_.screen().cursorRow(), row);
    EXPECT_EQ(console_.screen().cursorColumn(), column);
  }

  // Every read until the first empty one.
  std::vector<std::string> readAll() {
    std::vector<std::string> keys;
    // Each read polls the terminal first unless a label is being typed, so due keystrokes are
    // taken in here as well. Trapped keys do not show up in the result; they are left as marks for
    // a check point.
    for (std::string key = console_.readKey(); !key.empty(); key = console_.readKey()) {
      keys.push_back(key);
    }
    return keys;
  }

  ScriptedClock clock_{1000};
  ScriptedTerminal terminal_{clock_};
  Console console_{terminal_, clock_};
};

// Key reads.

TEST_F(ConsoleTest, ReadKeyWithNothingTypedReturnsAtOnce) {
  // An empty script would end the scenario if the read waited.
  EXPECT_EQ(console_.readKey(), "");
  // The poll waits with a timeout of 0, so it must not move the clock.
  EXPECT_EQ(clock_.now(), 1000);
}

TEST_F(ConsoleTest, ReadKeyGivesCharacterCodesAndScanCodes) {
  terminal_.press(kEsc).press(kEnter).press(charKey(8)).press(charKey(1)).type("aZ");
  terminal_.press(functionKey(1)).press(functionKey(10)).press(functionKey(11));
  terminal_.press(extendedKey(scan::Up)).press(extendedKey(scan::CtrlEnd));
  // The s suffix is needed because an extended key starts with a NUL, at which a plain C string
  // would end. The second character is the scan code: ';' is 59 for F1, 'D' is 68 for F10.
  EXPECT_EQ(readAll(), (std::vector<std::string>{"\x1b", "\r", "\b", "\x01", "a", "Z", "\0;"s,
                                                 "\0D"s, "\0\x85"s, "\0H"s, "\0u"s}));
}

TEST_F(ConsoleTest, ALabelledFunctionKeyTypesItsLabelBeforeLaterKeys) {
  console_.setKeyLabel(9, "Initize");
  // The key after F9 has to wait until the label is typed out, although readKey hands over one
  // letter per call.
  terminal_.type("a").press(functionKey(9)).type("b");
  EXPECT_EQ(readAll(), (std::vector<std::string>{"a", "I", "n", "i", "t", "i", "z", "e", "b"}));
}

TEST_F(ConsoleTest, LabelTypingUsesTheWholeStoredLabel) {
  // Of the 18 letters given, 15 are stored, and all 15 are typed, however few of them the legend
  // has room to show.
  console_.setKeyLabel(1, "ABCDEFGHIJKLMNOPQR");
  terminal_.press(functionKey(1));
  std::string typed;
  for (const std::string& key : readAll()) typed += key;
  EXPECT_EQ(typed, "ABCDEFGHIJKLMNO");
}

TEST_F(ConsoleTest, ShiftedFunctionKeysDoNotTypeTheLabel) {
  console_.setKeyLabel(1, "Car 1");
  terminal_.press(extendedKey(scan::ShiftF1)).press(extendedKey(scan::AltF1));
  EXPECT_EQ(readAll(), (std::vector<std::string>{"\0T"s, "\0h"s}));
}

TEST_F(ConsoleTest, AFullQueueDropsKeysWithTheBellButNeverATrappedKey) {
  int presses = 0;
  console_.bindKey(1, [&] { ++presses; });
  console_.armKey(1);
  // Two characters more than the queue holds: each of the two rings the bell once. F1 arrives
  // last, when the queue is already full, and still has to count, since a trapped key becomes a
  // mark and needs no place in the queue.
  const std::string typed(Console::kQueueLength + 2, 'k');
  terminal_.type(typed).press(functionKey(1));
  // Everything is due at the same moment, so one wait takes in the whole script. No key is read in
  // between, which is what lets the queue fill.
  EXPECT_NO_THROW(console_.waitForKey());
  EXPECT_EQ(terminal_.bells(), 2);
  console_.checkEvents();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(readAll().size(), Console::kQueueLength);
}

TEST_F(ConsoleTest, ALongestLinePastedWithItsEnterArrivesWhole) {
  // Every key of the paste arrives in one wait, before line input reads the first.
  std::string pasted;
  for (std::size_t i = 0; i < Console::kLineLength; ++i) pasted += static_cast<char>('a' + i % 26);
  terminal_.line(pasted).type("after");
  EXPECT_EQ(console_.inputText("Name"), pasted);
  // No bell means that neither the queue nor the edited line turned a character away. The keys
  // behind the Enter stay queued for the next reader.
  EXPECT_EQ(terminal_.bells(), 0);
  EXPECT_EQ(readAll(), (std::vector<std::string>{"a", "f", "t", "e", "r"}));
}

// Line input.

TEST_F(ConsoleTest, InputNumberAsksAgainBelowABadEntry) {
  // Starting at column 10 puts nine blanks before the first prompt. The repeated prompt does not
  // return there: Enter ends row 5, row 6 stays empty, the message takes row 7 and the new prompt
  // starts at column 1 of row 8.
  console_.moveCursor(5, 10);
  terminal_.line("12abc").line("7");
  EXPECT_EQ(console_.inputNumber("Length"), 7.0f);
  EXPECT_EQ(row(5), "         Length? 12abc");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), "Redo from start");
  EXPECT_EQ(row(8), "Length? 7");
  expectCursor(9, 1);
}

TEST_F(ConsoleTest, InputNumberReadsEntries) {
  struct Case {
    std::string entry;
    float value;
  };
  // An empty entry counts as 0, blanks around a number are skipped and an exponent is accepted.
  // The values are exact in single precision, so they can be compared with EXPECT_EQ.
  for (const Case& c : std::vector<Case>{{"", 0.0f}, {" 3.5 ", 3.5f}, {"-2E2", -200.0f}}) {
    terminal_.line(c.entry);
    EXPECT_EQ(console_.inputNumber("N"), c.value) << '[' << c.entry << ']';
  }
  EXPECT_EQ(row(1), "N?");
  EXPECT_EQ(row(2), "N?  3.5");
  EXPECT_EQ(row(3), "N? -2E2");
}

TEST_F(ConsoleTest, InputTextReadsOneItem) {
  terminal_.line(" y ");
  EXPECT_EQ(console_.inputText("Sure"), "y");
  // A bare comma splits the line into two items, which is refused because one is wanted. Quotes
  // keep the comma inside one item and are themselves left out of the result. The blanks around
  // "y" are dropped from the value but stay on the screen.
  terminal_.line("one, two").line("\"one, two\"");
  EXPECT_EQ(console_.inputText("Name"), "one, two");
  EXPECT_EQ(row(1), "Sure?  y");
  EXPECT_EQ(row(2), "Name? one, two");
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), "Redo from start");
  EXPECT_EQ(row(5), "Name? \"one, two\"");
}

TEST_F(ConsoleTest, ThePromptsQuestionMarkComesAfterTheText) {
  terminal_.line("");
  // The prompt's own question mark does not replace the added one, hence two of them on the row.
  EXPECT_EQ(console_.inputText("Really?"), "");
  EXPECT_EQ(row(1), "Really??");
  expectCursor(2, 1);
}

TEST_F(ConsoleTest, TheEditedLineIsShownAsItEndsUp) {
  // Home and Delete turn "abcdef" into "bcdef"; End and two backspaces leave "bcd". The row check
  // also proves that the cells freed by the shorter line are blanked.
  terminal_.type("abcdef").press(extendedKey(scan::Home)).press(extendedKey(scan::Delete));
  terminal_.press(extendedKey(scan::End)).press(charKey(8)).press(charKey(8)).press(kEnter);
  EXPECT_EQ(console_.inputText("T"), "bcd");
  EXPECT_EQ(row(1), "T? bcd");
}

TEST_F(ConsoleTest, EscErasesTheShownLine) {
  // "ok" is shorter than the erased text, so letters left over from "long entry" would show up
  // behind it.
  terminal_.type("long entry").press(kEsc).type("ok").press(kEnter);
  EXPECT_EQ(console_.inputText("T"), "ok");
  EXPECT_EQ(row(1), "T? ok");
}

TEST_F(ConsoleTest, ALineWrapsAtColumn80AndEnterGoesBelowIt) {
  const std::string entry(80, 'x');
  terminal_.line(entry);
  EXPECT_EQ(console_.inputText("Name"), entry);
  // The prompt with its "? " takes 6 of the 80 columns, which leaves 74 characters for row 1 and 6
  // for row 2. Enter goes below the last row of the line, to row 3, and not below the prompt's
  // row.
  EXPECT_EQ(row(1), "Name? " + entry.substr(0, 74));
  EXPECT_EQ(row(2), entry.substr(74));
  expectCursor(3, 1);
}

TEST_F(ConsoleTest, ALineOnRow24ScrollsAndStaysInOnePiece) {
  console_.moveCursor(24, 1);
  const std::string entry(100, 'x');
  // Prompt and entry need 106 cells, two rows, so the screen scrolls once while the line is typed.
  // Home must then find the start of the line one row higher than where it was printed. "AB"
  // overwrites two characters and does not push the rest along.
  terminal_.type(entry).press(extendedKey(scan::Home)).type("AB").press(kEnter);
  EXPECT_EQ(console_.inputText("Name"), "AB" + entry.substr(2));
  // Enter on row 24 scrolls a second time, so the line ends up on rows 22 and 23. Row 22 holds 6 +
  // 2 + 72 = 80 cells, and the remaining 26 characters are on row 23.
  EXPECT_EQ(row(22), "Name? AB" + entry.substr(0, 72));
  EXPECT_EQ(row(23), entry.substr(0, 26));
  EXPECT_EQ(row(24), "");
  expectCursor(24, 1);
}

TEST_F(ConsoleTest, AFullLineRingsOnFurtherCharacters) {
  // Typed over some seconds, as a hand would, so that the keyboard queue never fills.
  for (int second = 1; second <= 4; ++second)
    terminal_.at(1000 + second).type(std::string(64, 'q'));
  // Four bursts of 64 make 256 characters, and these two make 258. The line takes 255 of them, so
  // the last of the bursts and both of these ring: three bells.
  terminal_.at(1005).type("qq").press(kEnter);
  EXPECT_EQ(console_.inputText("T"), std::string(Console::kLineLength, 'q'));
  EXPECT_EQ(terminal_.bells(), 3);
}

TEST_F(ConsoleTest, FunctionKeysWhileEditing) {
  console_.setKeyLabel(2, "Kart");
  terminal_.type("a").press(functionKey(2)).press(functionKey(1)).press(functionKey(11));
  terminal_.press(functionKey(12)).press(extendedKey(scan::Up)).type("b").press(kEnter);
  // A labelled function key types its text into the line at the cursor, between the ordinary
  // characters around it.
  EXPECT_EQ(console_.inputText("T"), "aKartb");
  EXPECT_EQ(terminal_.bells(), 1);  // only Up; unlabelled F-keys, F11 and F12 are ignored
}

TEST_F(ConsoleTest, CtrlTTogglesTheLegendWhileEditing) {
  // Character 20 is Ctrl+T. It switches the legend without becoming part of the line, so the
  // result is "ab".
  terminal_.type("a").press(charKey(20)).type("b").press(kEnter);
  EXPECT_EQ(console_.inputText("T"), "ab");
  EXPECT_TRUE(console_.screen().legendShown());
  // With no labels set, each key's place in the legend shows its number alone. Places are 8
  // columns wide, so the 2 stands in column 9.
  EXPECT_EQ(row(25).substr(0, 9), "1       2");
  terminal_.press(charKey(20)).press(kEnter);
  console_.inputText("T");
  EXPECT_FALSE(console_.screen().legendShown());
}

TEST_F(ConsoleTest, ThePrintedCursorShowsOnlyWhileALineIsEdited) {
  terminal_.line("x");
  console_.inputText("T");
  // The cursor state is that of the last screen sent, which was during editing; nothing has been
  // sent since.
  EXPECT_TRUE(terminal_.cursorVisible());
  // The wait sends the screen before it blocks, so the cursor is already hidden when the empty
  // script ends it with ScriptEnded.
  EXPECT_THROW(console_.waitForKey(), ScriptEnded);
  EXPECT_FALSE(terminal_.cursorVisible());
}

TEST_F(ConsoleTest, TheRestOfALabelBeingTypedGoesIntoTheNextLine) {
  console_.setKeyLabel(9, "Initize");
  terminal_.press(functionKey(9));
  // One letter has been read and the label is still being typed. Line input reads from the same
  // keyboard, so it gets the remaining "nitize" before the Enter.
  EXPECT_EQ(console_.readKey(), "I");
  terminal_.press(kEnter);
  EXPECT_EQ(console_.inputText("T"), "nitize");
}

// Function-key events.

class KeyEventTest : public ConsoleTest {
 protected:
  // Binds F1 to F10 to handlers that log "F" and the key number. A test can put one extra action
  // into during_ to act from inside a handler. The key is captured by value, as the loop variable
  // is gone when the handler runs.
  KeyEventTest() {
    for (int key = 1; key <= 10; ++key) {
      console_.bindKey(key, [this, key] {
        log_.push_back("F" + std::to_string(key));
        if (auto& extra = during_[key - 1]) {
          // The action is taken out of its slot before it runs, so a second run of the same
          // handler logs its key and does nothing more. A moved-from std::function has no
          // specified content, which is why the slot is also set to null.
          auto run = std::move(extra);
          extra = nullptr;
          run();
        }
      });
    }
  }

  // A keystroke as the keyboard layer sees it: delivered at once, nothing read from the queue.
  void press(Key key) {
    // The read inside takeIn() polls the terminal, which turns the keystroke into a mark. It
    // expects an empty result, so this helper is for trapped keys with nothing left in the queue.
    terminal_.press(key);
    takeIn();
  }
  void press(int fn) { press(functionKey(fn)); }
  void takeIn() {
    // A read with the queue empty only takes in what has arrived.
    ASSERT_EQ(console_.readKey(), "");
  }

  // The order in which handlers ran, with notes that tests add themselves.
  std::vector<std::string> log_;
  // Run once inside the handler of a key, after its log entry.
  std::function<void()> during_[10];
};

TEST_F(KeyEventTest, ACheckPointWithoutPressesRunsNothing) {
  console_.armKey(0);
  console_.checkEvents();
  EXPECT_TRUE(log_.empty());
}

TEST_F(KeyEventTest, FivePressesWhileHeldRunTheHandlerOnce) {
  console_.armKey(1);
  console_.holdKey(1);
  press(1);
  press(1);
  console_.checkEvents();
  press(1);
  console_.checkEvents();
  // The fourth and fifth press arrive in one poll. Single presses, presses between check points
  // and presses taken in together all merge into the one that is remembered.
  terminal_.press(functionKey(1)).press(functionKey(1));
  takeIn();
  console_.checkEvents();
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(console_.isPending(1));
  console_.armKey(1);
  // The first check point after arming runs the remembered press; the second shows that it was
  // used up.
  console_.checkEvents();
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F1"}));
  EXPECT_FALSE(console_.isPending(1));
}

TEST_F(KeyEventTest, APressDuringTheOwnHandlerRunsItOnceMore) {
  console_.armKey(1);
  bool heldInside = false;
  during_[0] = [&] {
    // A key is held while its own handler runs. The two presses made here therefore merge into
    // one, which runs after the handler has returned, within the same outer check point. That
    // second run logs no "F1 ends", as the extra action has been used.
    heldInside = console_.isHeld(1);
    press(1);
    press(1);
    console_.checkEvents();  // a check point inside a handler does nothing
    log_.push_back("F1 ends");
  };
  press(1);
  console_.checkEvents();
  EXPECT_TRUE(heldInside);
  EXPECT_EQ(log_, (std::vector<std::string>{"F1", "F1 ends", "F1"}));
  // The hold set for the handler's run is lifted at its end, and the key stays armed.
  EXPECT_TRUE(console_.isArmed(1));
  EXPECT_FALSE(console_.isHeld(1));
}

TEST_F(KeyEventTest, APressOfAnotherKeyWaitsForTheRunningHandler) {
  console_.armKey(0);
  during_[0] = [&] {
    press(2);
    console_.checkEvents();
    log_.push_back("F1 ends");
  };
  press(1);
  console_.checkEvents();
  // F2 is logged before "program", so the outer check point goes on until presses made during a
  // handler have been served too.
  log_.push_back("program");
  EXPECT_EQ(log_, (std::vector<std::string>{"F1", "F1 ends", "F2", "program"}));
}

TEST_F(KeyEventTest, DueHandlersRunInAscendingKeyOrder) {
  struct Case {
    std::vector<int> pressed;
    std::vector<std::string> runs;
  };
  for (const Case& c : std::vector<Case>{{{10, 1}, {"F1", "F10"}},
                                         {{9, 3}, {"F3", "F9"}},
                                         {{8, 2, 9, 5}, {"F2", "F5", "F8", "F9"}}}) {
    log_.clear();
    // Arming and then holding every key lets the presses gather. The check point under hold
    // collects them without running any, and arming again releases all of them for one check
    // point, so the order pressed cannot influence the order run.
    console_.armKey(0);
    console_.holdKey(0);
    for (int fn : c.pressed) press(fn);
    console_.checkEvents();
    EXPECT_TRUE(log_.empty());
    console_.armKey(0);
    console_.checkEvents();
    EXPECT_EQ(log_, c.runs);
  }
}

TEST_F(KeyEventTest, PressesTakenInTogetherRunLowestKeyFirst) {
  console_.armKey(0);
  terminal_.press(functionKey(9)).press(functionKey(3));
  takeIn();
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F3", "F9"}));
}

TEST_F(KeyEventTest, ADisarmedKeyDropsItsPressAndReadsAsAKeyAgain) {
  struct Case {
    const char* name;
    bool collectedBeforeDisarm;
  };
  // A press waits in one of two places: as a mark until a check point, and as pending after it.
  // Disarming must clear both, or arming the key again would run a handler for an old press.
  for (const Case& c : {Case{"pending", true}, Case{"marked only", false}}) {
    log_.clear();
    console_.armKey(1);
    console_.holdKey(1);
    press(1);
    if (c.collectedBeforeDisarm) console_.checkEvents();
    console_.disarmKey(1);
    EXPECT_FALSE(console_.isPending(1)) << c.name;
    console_.checkEvents();
    // Armed again, the key would now run any press that had survived the disarming.
    console_.armKey(1);
    console_.checkEvents();
    EXPECT_TRUE(log_.empty()) << c.name;
    console_.disarmKey(1);
    terminal_.press(functionKey(1));
    EXPECT_EQ(console_.readKey(), "\0;"s) << c.name;
  }
}

TEST_F(KeyEventTest, AHandlerThatDisarmsItsKeyLeavesItOff) {
  console_.armKey(1);
  // When a handler returns, its key's hold is lifted. That must not switch on a key which the
  // handler itself has disarmed.
  during_[0] = [&] { console_.disarmKey(1); };
  press(1);
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F1"}));
  EXPECT_FALSE(console_.isArmed(1));
  EXPECT_FALSE(console_.isHeld(1));
  console_.setKeyLabel(1, "Car");
  terminal_.press(functionKey(1));
  // Off again, the key goes through the queue and types its label like any untrapped one.
  EXPECT_EQ(readAll(), (std::vector<std::string>{"C", "a", "r"}));
  console_.checkEvents();
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(KeyEventTest, ShiftCtrlAndAltFormsCountAsTheKey) {
  console_.armKey(0);
  // The scan codes of each shifted group follow one another, so adding n to the F1 code gives key
  // n + 1: Shift+F2, Ctrl+F4 and Alt+F10 here.
  terminal_.press(extendedKey(scan::ShiftF1 + 1)).press(extendedKey(scan::CtrlF1 + 3));
  terminal_.press(extendedKey(scan::AltF1 + 9));
  takeIn();
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F2", "F4", "F10"}));
}

TEST_F(KeyEventTest, WithEveryKeyArmedF11F12AndTheKeypadArrowsVanish) {
  console_.armKey(0);
  terminal_.press(functionKey(11)).press(functionKey(12)).press(extendedKey(scan::ShiftF11));
  // The second argument marks the arrow as the keypad's. Those are trappable, while the same scan
  // code without it reaches the queue, as the Left below does.
  for (std::uint8_t arrow : {scan::Up, scan::Left, scan::Right, scan::Down}) {
    terminal_.press(extendedKey(arrow, true));
  }
  terminal_.press(extendedKey(scan::Left));  // a grey arrow is no trappable key
  EXPECT_EQ(readAll(), (std::vector<std::string>{"\0K"s}));
  console_.checkEvents();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(terminal_.bells(), 0);
  // Swallowed, not kept: binding such a key later must not run it for these presses.
  for (int key : {trap::F11, trap::F12, trap::KeypadUp, trap::KeypadDown}) {
    EXPECT_FALSE(console_.isPending(key)) << "key " << key;
  }
}

TEST_F(KeyEventTest, KeysOffReachTheKeyReads) {
  console_.armKey(2);
  // F2 leaves no gap or placeholder in the reads; the untrapped keys on either side of it come
  // through in order.
  terminal_.press(functionKey(1)).press(functionKey(2)).press(functionKey(3));
  EXPECT_EQ(readAll(), (std::vector<std::string>{"\0;"s, "\0="s}));
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F2"}));
}

TEST_F(KeyEventTest, PressesDuringLineInputWaitForTheNextCheckPoint) {
  console_.armKey(0);
  terminal_.type("ab").press(functionKey(5)).type("c").press(kEnter);
  EXPECT_EQ(console_.inputText("T"), "abc");
  // Line input takes in the trapped key while it waits but is no check point, so the handler
  // cannot run in the middle of an entry, and F5 adds nothing to the line.
  EXPECT_TRUE(log_.empty());
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F5"}));
}

TEST_F(KeyEventTest, HandlersMayWaitAndReadWithoutRunningOthersInside) {
  console_.armKey(0);
  during_[0] = [&] {
    // F3 sets a mark and "x" goes into the queue in the same wait. The handler can read its key at
    // once, but F3 has to wait until F1's handler has returned.
    terminal_.press(functionKey(3)).type("x");
    console_.waitForKey();
    EXPECT_EQ(console_.readKey(), "x");
    log_.push_back("F1 ends");
  };
  press(1);
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F1", "F1 ends", "F3"}));
}

TEST_F(KeyEventTest, ArmingKeysWhosePressesHaveNoHandlerLetsTheWaitSleep) {
  console_.armKey(0);
  press(functionKey(11));
  // A wait returns at once while a mark is set. F11 has no handler here, so the check point must
  // clear its mark, and holding and arming again must not bring it back; otherwise waitUntil would
  // return at 1000 each time.
  console_.checkEvents();
  console_.holdKey(0);
  console_.armKey(0);
  // Extends the script to 1500 without a keystroke, so the wait can sleep until its deadline.
  terminal_.at(1500);
  console_.waitUntil(1010.0f);
  EXPECT_GT(console_.clockSeconds(), 1010.0f);
  EXPECT_TRUE(log_.empty());
}

// Withdrawing a press.

class WithdrawalTest : public KeyEventTest {
 protected:
  // Binds withdrawals for F1 to F8, which leaves F10 as a key that has a press handler but no
  // withdrawal.
  WithdrawalTest() {
    for (int key = 1; key <= 8; ++key) {
      console_.bindWithdrawal(key, [this, key] { log_.push_back("W" + std::to_string(key)); });
    }
    console_.armKey(0);
    console_.trapWithdrawKey(true);
  }
  // One keystroke and the moment at which it comes.
  struct Step {
    double at;  // seconds after 1000, or from 80000 on since the script's midnight
    Key key;
  };
  // Each keystroke taken in at its moment; what reaches the queue is read into read_.
  void play(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      // A step at 3.01 sets the clock to 1003.01. One at 86401.5 is used as it stands, and the
      // console then reads 1.5, just after midnight. The clock is set directly, so no wait runs
      // between steps.
      clock_.set(step.at < 80000 ? 1000 + step.at : step.at);
      terminal_.press(step.key);
      // Reading until empty takes in the keystroke and also empties the queue for the next step.
      // There is no check point here, so the marks of all steps meet in the one the caller makes
      // afterwards.
      for (std::string key = console_.readKey(); !key.empty(); key = console_.readKey()) {
        read_.push_back(key);
      }
    }
  }

  // Keystrokes, the handlers they run and the keys they leave for a key read.
  struct Case {
    // Names the case in a failure message.
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> runs;
    std::vector<std::string> read;
  };
  // Plays each case from a fresh wait for the prefix keys.
  void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      log_.clear();
      read_.clear();
      // Trapping anew forgets a prefix still waiting from the case before. "Delete alone", for
      // instance, leaves a Delete at 1000, and the next case begins with F2 at that very time,
      // which would otherwise withdraw instead of press.
      console_.trapWithdrawKey(true);
      if (splits_) console_.trapSplitKey(true);
      play(c.steps);
      console_.checkEvents();
      EXPECT_EQ(log_, c.runs) << c.what;
      EXPECT_EQ(read_, c.read) << c.what;
    }
  }

  std::vector<std::string> read_;
  bool splits_ = false;  // Insert is trapped too
};

TEST_F(WithdrawalTest, DeleteThenAKeyWithinThreeSecondsWithdrawsItsPress) {
  const Key del = extendedKey(scan::Delete);
  // The limit is inclusive: 3 seconds withdraw, 3.01 press. With Deletes at 0 and 2.5 the window
  // runs from the second, so a key at 5 is in time. From 86399 to 86401.5 is 2.5 seconds although
  // the clock drops to 1.5 on the way. A key without a withdrawal still uses up the Delete, so the
  // F2 after F10 is a plain press. Where one key has both due, the withdrawal runs before the
  // press.
  expectCases({
      {"F2", {{0, del}, {1, functionKey(2)}}, {"W2"}, {}},
      {"Ctrl+F2", {{0, del}, {1, extendedKey(scan::CtrlF1 + 1)}}, {"W2"}, {}},
      {"Alt+F8", {{0, del}, {2, extendedKey(scan::AltF1 + 7)}}, {"W8"}, {}},
      {"Shift+F5", {{0, del}, {2, extendedKey(scan::ShiftF1 + 4)}}, {"W5"}, {}},
      {"three seconds", {{0, del}, {3, functionKey(2)}}, {"W2"}, {}},
      {"past three seconds", {{0, del}, {3.01, functionKey(2)}}, {"F2"}, {}},
      {"a key without a withdrawal",
       {{0, del}, {1, functionKey(10)}, {2, functionKey(2)}},
       {"F2", "F10"},
       {}},
      {"another key between", {{0, del}, {1, charKey('x')}, {2, functionKey(2)}}, {"F2"}, {"x"}},
      {"F11 between", {{0, del}, {1, functionKey(11)}, {2, functionKey(2)}}, {"F2"}, {}},
      {"Delete twice", {{0, del}, {1, del}, {2, functionKey(2)}}, {"W2"}, {}},
      {"the window starts at the latest Delete",
       {{0, del}, {2.5, del}, {5, functionKey(3)}},
       {"W3"},
       {}},
      {"across midnight", {{86399.0, del}, {86401.5, functionKey(4)}}, {"W4"}, {}},
      {"past three seconds across midnight",
       {{86399.0, del}, {86402.5, functionKey(4)}},
       {"F4"},
       {}},
      {"Delete alone", {{0, del}}, {}, {}},
      // Taken in before a check point, the press withdrawn is forgotten and the one after
      // the withdrawal stays.
      {"a press not yet taken in", {{0, functionKey(2)}, {1, del}, {2, functionKey(2)}}, {}, {}},
      {"a press after the withdrawal",
       {{0, del}, {1, functionKey(2)}, {2, functionKey(2)}},
       {"W2", "F2"},
       {}},
      {"other cars in key order",
       {{0, functionKey(6)}, {1, del}, {2, functionKey(3)}},
       {"W3", "F6"},
       {}},
  });
}

TEST_F(WithdrawalTest, AWithdrawalDropsAPressWaitingForItsHandler) {
  console_.holdKey(2);
  press(2);
  console_.checkEvents();
  ASSERT_TRUE(console_.isPending(2));
  // The pending press and its withdrawal cancel out: neither handler runs, and the withdrawal is
  // not kept for later either.
  play({{1, extendedKey(scan::Delete)}, {2, functionKey(2)}});
  console_.checkEvents();
  EXPECT_FALSE(console_.isPending(2));
  EXPECT_FALSE(console_.isWithdrawalPending(2));
  console_.armKey(2);
  console_.checkEvents();
  EXPECT_TRUE(log_.empty());

  // While the key is held a withdrawal waits like a press, and runs when it is armed again.
  console_.holdKey(2);
  // This time no press is waiting, so there is nothing to cancel and the withdrawal itself becomes
  // pending.
  play({{3, extendedKey(scan::Delete)}, {4, functionKey(2)}});
  console_.checkEvents();
  EXPECT_TRUE(log_.empty());
  console_.armKey(2);
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"W2"}));

  // Disarmed, the key forgets its withdrawal as it forgets a press.
  console_.holdKey(2);
  play({{5, extendedKey(scan::Delete)}, {6, functionKey(2)}});
  console_.checkEvents();
  console_.disarmKey(2);
  console_.armKey(2);
  console_.checkEvents();
  // Still the one entry from before: the second withdrawal went with the disarming.
  EXPECT_EQ(log_, (std::vector<std::string>{"W2"}));
}

TEST_F(WithdrawalTest, UntrappedDeleteIsAnOrdinaryKey) {
  console_.trapWithdrawKey(false);
  play({{0, extendedKey(scan::Delete)}, {1, functionKey(2)}});
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F2"}));
  EXPECT_EQ(read_, (std::vector<std::string>{"\0S"s}));

  // Switching the trap off forgets a Delete that waits for its key.
  console_.trapWithdrawKey(true);
  play({{2, extendedKey(scan::Delete)}});
  // Off and on again within the window. The F2 below comes one second after the Delete and would
  // withdraw if the Delete were still remembered.
  console_.trapWithdrawKey(false);
  console_.trapWithdrawKey(true);
  play({{3, functionKey(2)}});
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F2", "F2"}));

  // Off, line input edits with it as before.
  console_.trapWithdrawKey(false);
  // Home is not trapped in this fixture, so both keys reach the editor: Home goes to the "a" and
  // Delete removes it.
  terminal_.type("abc").press(extendedKey(scan::Home)).press(extendedKey(scan::Delete));
  terminal_.press(kEnter);
  EXPECT_EQ(console_.inputText("T"), "bc");
}

// Splitting a lap: Insert, the second prefix key.

class SplitTest : public WithdrawalTest {
 protected:
  // The base constructor has already armed the keys and trapped Delete, so both prefixes are
  // active in these tests. Setting splits_ makes expectCases trap Insert anew before each case as
  // well.
  SplitTest() {
    for (int key = 1; key <= 8; ++key) {
      console_.bindSplit(key, [this, key] { log_.push_back("S" + std::to_string(key)); });
    }
    splits_ = true;
    console_.trapSplitKey(true);
  }
};

TEST_F(SplitTest, InsertThenAKeyWithinThreeSecondsSplitsItsLap) {
  const Key ins = extendedKey(scan::Insert);
  const Key del = extendedKey(scan::Delete);
  // Of Insert and Delete the later one decides, in either order; they do not combine. F10 has no
  // split handler and is pressed as usual. Shift+F7 and the midnight case both come exactly 3
  // seconds after Insert and still count. A split and a press of the same key are both kept, and
  // the split runs first.
  expectCases({
      {"F3", {{0, ins}, {1, functionKey(3)}}, {"S3"}, {}},
      {"Shift+F7", {{0, ins}, {3, extendedKey(scan::ShiftF1 + 6)}}, {"S7"}, {}},
      {"past three seconds", {{0, ins}, {3.01, functionKey(3)}}, {"F3"}, {}},
      {"a key without a split", {{0, ins}, {1, functionKey(10)}}, {"F10"}, {}},
      {"another key between", {{0, ins}, {1, charKey('x')}, {2, functionKey(2)}}, {"F2"}, {"x"}},
      {"Insert after Delete", {{0, del}, {1, ins}, {2, functionKey(2)}}, {"S2"}, {}},
      {"Delete after Insert", {{0, ins}, {1, del}, {2, functionKey(2)}}, {"W2"}, {}},
      {"across midnight", {{86398.5, ins}, {86401.5, functionKey(4)}}, {"S4"}, {}},
      {"a split, then a press", {{0, ins}, {1, functionKey(5)}, {2, functionKey(5)}},
       {"S5", "F5"}, {}},
  });
}

TEST_F(SplitTest, TheWaitingPrefixIsKnownUntilItsTimeRunsOut) {
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::Press);
  play({{0, extendedKey(scan::Insert)}});
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::Split);
  EXPECT_EQ(console_.prefixTime(), 1000.0f);
  // Moving the clock is enough: the console compares it with the prefix time at each call, so the
  // prefix runs out without any keystroke or wait. At exactly 3 seconds it is still waiting.
  clock_.set(1003);
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::Split);
  clock_.set(1003.01);
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::Press);

  play({{10, extendedKey(scan::Delete)}});
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::Withdraw);
  // The trapped key uses up the prefix when it is taken in, before any check point has run the
  // handler.
  play({{11, functionKey(1)}});
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::Press) << "the key came";

  play({{86399.5, extendedKey(scan::Insert)}});
  // 3 seconds after 86399.5 the clock reads 2.5, less than the prefix time, and the elapsed time
  // must still come out as 3.
  clock_.set(86402.5);
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::Split) << "across midnight";
  console_.trapSplitKey(false);
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::Press) << "the trap switched off";
}

TEST_F(SplitTest, UntrappedInsertIsAnOrdinaryKey) {
  console_.trapSplitKey(false);
  play({{0, extendedKey(scan::Insert)}, {1, functionKey(2)}});
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F2"}));
  // Off, Insert arrives as a key read, and F2 after it is an ordinary press.
  EXPECT_EQ(read_, (std::vector<std::string>{"\0R"s}));
}

// Marking the pit lane: Home, the third prefix key, and Delete with Home before a key.

class PitKeyTest : public SplitTest {
 protected:
  // Logs "P" for a pit mark and "X" for taking one back, again for F1 to F8. With the base
  // fixtures, all three prefix keys are now trapped.
  PitKeyTest() {
    for (int key = 1; key <= 8; ++key) {
      console_.bindPit(key, [this, key] { log_.push_back("P" + std::to_string(key)); });
      console_.bindPitWithdrawal(key, [this, key] { log_.push_back("X" + std::to_string(key)); });
    }
    console_.trapPitKey(true);
  }
};

TEST_F(PitKeyTest, HomeThenACarKeyMarksItsPitAndDeleteHomeTakesTheMarkBack) {
  const Key home = extendedKey(scan::Home);
  const Key del = extendedKey(scan::Delete);
  const Key ins = extendedKey(scan::Insert);
  // Delete and Home combine in that order alone; Home and then Delete is a plain withdrawal. The
  // window restarts at Home, so Delete at 0, Home at 2 and the key at 4.5 are in time. A Delete
  // older than 3 seconds, or replaced by Insert, is gone when Home comes, which then marks. A
  // further Home after the pair also starts a plain mark.
  expectCases({
      {"Home, F3", {{0, home}, {1, functionKey(3)}}, {"P3"}, {}},
      {"Home, Alt+F6", {{0, home}, {2, extendedKey(scan::AltF1 + 5)}}, {"P6"}, {}},
      {"Home twice", {{0, home}, {1, home}, {2, functionKey(2)}}, {"P2"}, {}},
      {"Home twice, the window from the second", {{0, home}, {2, home}, {4.5, functionKey(2)}},
       {"P2"}, {}},
      {"past three seconds", {{0, home}, {3.01, functionKey(3)}}, {"F3"}, {}},
      {"Home, another key", {{0, home}, {1, charKey('x')}, {2, functionKey(2)}}, {"F2"}, {"x"}},
      {"Home, F10", {{0, home}, {1, functionKey(10)}}, {"F10"}, {}},
      {"Delete, Home, F4", {{0, del}, {1, home}, {2, functionKey(4)}}, {"X4"}, {}},
      {"Delete, Home: the window from Home", {{0, del}, {2, home}, {4.5, functionKey(4)}},
       {"X4"}, {}},
      {"Delete run out, then Home", {{0, del}, {3.5, home}, {4, functionKey(4)}}, {"P4"}, {}},
      {"Home, then Delete", {{0, home}, {1, del}, {2, functionKey(4)}}, {"W4"}, {}},
      {"Delete, Home, Home", {{0, del}, {1, home}, {1.5, home}, {2, functionKey(4)}}, {"P4"}, {}},
      {"Delete, Insert, Home", {{0, del}, {1, ins}, {1.5, home}, {2, functionKey(4)}}, {"P4"},
       {}},
      {"Delete, Home, another key", {{0, del}, {1, home}, {1.5, charKey('y')}, {2, functionKey(4)}},
       {"F4"}, {"y"}},
      {"a pit mark, then a press", {{0, home}, {1, functionKey(5)}, {2, functionKey(5)}},
       {"P5", "F5"}, {}},
      // Taken back before its handler ran, the mark is forgotten: nothing runs.
      {"marked and taken back at once",
       {{0, home}, {0.5, functionKey(7)}, {1, del}, {1.5, home}, {2, functionKey(7)}}, {}, {}},
      {"across midnight", {{86398.5, home}, {86401.5, functionKey(1)}}, {"P1"}, {}},
  });
}

TEST_F(PitKeyTest, TheWaitingPitPrefixIsKnownAndUntrappedHomeIsAnOrdinaryKey) {
  play({{0, extendedKey(scan::Home)}});
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::Pit);
  // Delete comes while Home is waiting and replaces it; the next Home joins that Delete. The
  // prefix time becomes that of the last key, 1002, so 1005.01 is just too late.
  play({{1, extendedKey(scan::Delete)}, {2, extendedKey(scan::Home)}});
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::WithdrawPit);
  EXPECT_EQ(console_.prefixTime(), 1002.0f);
  clock_.set(1005.01);
  EXPECT_EQ(console_.waitingPrefix(), KeyDispatch::Press);

  console_.trapPitKey(false);
  play({{10, extendedKey(scan::Home)}, {11, functionKey(2)}});
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F2"}));
  EXPECT_EQ(read_, (std::vector<std::string>{"\0G"s}));
}

// The clock and the one wait.

TEST_F(ConsoleTest, TheScriptedClockRunsAcrossMidnight) {
  // Near 86400 single-precision values lie 1/128 second apart, so 86399.99 rounds to a value still
  // below 86400. Rounding up to 86400 would give a time of day that does not exist.
  clock_.set(86399.99);
  EXPECT_EQ(console_.clockSeconds(), system::clockValue(23, 59, 59, 99));
  EXPECT_LT(console_.clockSeconds(), 86400.0f);
  clock_.set(86400.01);
  EXPECT_EQ(console_.clockSeconds(), system::clockValue(0, 0, 0, 1));
  // Whole days are taken off, however many have passed; 60.5 is exact in single precision.
  clock_.set(2 * 86400.0 + 60.5);
  EXPECT_EQ(console_.clockSeconds(), 60.5f);
}

TEST_F(ConsoleTest, AScriptedClockTakesAnySingleValue) {
  // The value is rounded to single precision and not cut to hundredths of a second.
  clock_.set(1000.123456);
  EXPECT_EQ(console_.clockSeconds(), 1000.123456f);
}

TEST_F(ConsoleTest, WaitUntilADeadlineBehindTheClockReturnsAtOnce) {
  struct Case {
    double now;
    float deadline;
  };
  // The script is empty: a wait that blocked would end the scenario.
  for (const Case& c : std::vector<Case>{{1000, 999.5f},
                                         {1000, 0.0f},
                                         {86400.5, 86399.5f},  // set just before midnight
                                         {86400.5, 86000.0f}}) {
    clock_.set(c.now);
    EXPECT_NO_THROW(console_.waitUntil(c.deadline)) << c.now << ' ' << c.deadline;
    EXPECT_EQ(clock_.now(), c.now);
  }
}

TEST_F(ConsoleTest, WaitUntilSleepsToJustPastTheDeadline) {
  terminal_.at(1500).type("k");
  // The wait is 1001 - 1000 + 0.01 = 1.01 seconds, which ends long before the key at 1500, so the
  // read below finds nothing.
  console_.waitUntil(1001.0f);
  EXPECT_GT(console_.clockSeconds(), 1001.0f);
  EXPECT_LT(console_.clockSeconds(), 1001.1f);
  EXPECT_EQ(console_.readKey(), "");

  // A deadline equal to the clock still waits until the clock has passed it.
  const float now = console_.clockSeconds();
  // The deadline is not behind the clock here, so the wait is the extra hundredth alone. Without
  // it the clock could still read the deadline on return, and a caller looping until it has passed
  // would spin.
  console_.waitUntil(now);
  EXPECT_GT(console_.clockSeconds(), now);
}

TEST_F(ConsoleTest, AKeyEndsTheWaitAtOnce) {
  // The bare moment at 1500 keeps the script going, so that the second wait can sleep after the
  // key has been used.
  terminal_.at(1002).type("k").at(1500);
  console_.waitUntil(1100.0f);
  EXPECT_EQ(clock_.now(), 1002);
  // A key already in the queue does not end a later wait; only new keystrokes do.
  console_.waitUntil(1003.0f);
  EXPECT_GT(console_.clockSeconds(), 1003.0f);
  EXPECT_EQ(console_.readKey(), "k");
}

TEST_F(KeyEventTest, APressMarkEndsTheWaitAtOnce) {
  console_.armKey(1);
  terminal_.at(1002).press(functionKey(1));
  console_.waitUntil(1100.0f);
  EXPECT_EQ(clock_.now(), 1002);
  // Until the check point has run the handler, the waits do not block.
  console_.waitUntil(1100.0f);
  console_.waitForKey();
  EXPECT_EQ(clock_.now(), 1002);
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F1"}));
}

TEST_F(KeyEventTest, ArmingAKeyWithARememberedPressEndsTheWaitAtOnce) {
  console_.armKey(1);
  console_.holdKey(1);
  press(1);
  console_.checkEvents();
  // The check point above has already turned the mark into a pending press. Arming must set a mark
  // again, or the wait would sleep although a handler is due.
  console_.armKey(1);
  console_.waitForKey();  // the script is empty: a blocking wait would end the scenario
  console_.checkEvents();
  EXPECT_EQ(log_, (std::vector<std::string>{"F1"}));
}

TEST_F(ConsoleTest, AWaitAcrossMidnightEndsAfterTheDeadline) {
  clock_.set(86399.5);
  // The deadline is 86400.5, while the clock starts again at 0 after midnight. The wait still ends
  // in time because its length is worked out beforehand: 1.01 seconds, after which the clock reads
  // about 0.51.
  const float deadline = console_.clockSeconds() + 1.0f;  // a deadline the clock never reaches
  terminal_.at(86500);
  console_.waitUntil(deadline);
  const float after = console_.clockSeconds();
  EXPECT_LT(after, 1.0f);
  // From now on the deadline lies behind the clock.
  console_.waitUntil(deadline);
  EXPECT_EQ(console_.clockSeconds(), after);
}

TEST_F(ConsoleTest, TheWaitBringsTheTerminalUpToDate) {
  console_.printText("hello", false);
  terminal_.at(1001).type("k");
  const int before = terminal_.presents();
  console_.waitForKey();
  // Exactly one send: no hook is set, so there is no second one before blocking. The wait then
  // clears the dirty rows, so the next one does not count them as changed.
  EXPECT_EQ(terminal_.presents(), before + 1);
  EXPECT_EQ(console_.screen().dirtyRows(), 0u);
}

TEST_F(ConsoleTest, WaitForKeyEndsWithTheScript) {
  EXPECT_THROW(console_.waitForKey(), ScriptEnded);
  // The script can be extended after it has ended, and the console goes on working after the
  // exception.
  terminal_.at(1010).press(functionKey(4));
  console_.waitForKey();
  EXPECT_EQ(clock_.now(), 1010);
  EXPECT_EQ(console_.readKey(), "\0>"s);
}

TEST_F(ConsoleTest, FatalErrorWaitsForOneKeyAndEndsWith255) {
  console_.moveCursor(3, 1);
  // The queue is cleared before the waiting starts, but these keys are still in the terminal's
  // script, so the wait takes them in and ends.
  terminal_.type("qr");
  try {
    console_.fatalError("Bad file name or number", "line 1");
    FAIL() << "fatalError returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 255);
  }
  // The first line end moves from row 3 to row 4, so the message starts on a row of its own even
  // if the cursor stood in the middle of one.
  EXPECT_EQ(row(4), "Bad file name or number in line 1");
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), "Press any key to return to system");
}

}  // namespace
}  // namespace korvelin::console
