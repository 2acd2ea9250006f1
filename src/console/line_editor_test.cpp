/*
 * Drives LineEditor with scripts of keys and compares the line, edit position, insert mode and
 * number of bells that result. Step turns text and single keys into one list of keystrokes, and
 * edit feeds them to an editor and gathers a Result. Two tables run each case on a fresh editor,
 * so their cases don't depend on order. The tests after them keep one editor through several
 * steps, where each expectation builds on the state the earlier steps left.
 */
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace korvelin::console {
namespace {

// The control codes are written as numbers because the editor's own names for them are local to
// its source file; a code changed there must be changed here as well.
const Key kEnter = charKey(13);
const Key kBackspace = charKey(8);
const Key kTab = charKey(9);
const Key kEsc = charKey(27);
const Key kCtrlT = charKey(20);
const Key kLeft = extendedKey(scan::Left);
const Key kRight = extendedKey(scan::Right);
const Key kHome = extendedKey(scan::Home);
const Key kEnd = extendedKey(scan::End);
const Key kInsert = extendedKey(scan::Insert);
const Key kDelete = extendedKey(scan::Delete);
const Key kCtrlLeft = extendedKey(scan::CtrlLeft);
const Key kCtrlRight = extendedKey(scan::CtrlRight);
const Key kCtrlEnd = extendedKey(scan::CtrlEnd);

// A script of editing keys: text stands for its characters typed one by one.
struct Step {
  // Implicit, so that a braced script can mix strings and keys. The characters are copied into
  // keys, so text need not outlive the constructor. It stops at the first zero byte, and the cast
  // keeps codes above 127 from turning negative where char is signed.
  Step(const char* text) : keys() {  // NOLINT: a script reads best with bare strings.
    for (const char* c = text; *c != 0; ++c) keys.push_back(charKey(static_cast<std::uint8_t>(*c)));
  }
  Step(Key key) : keys{key} {}  // NOLINT
  std::vector<Key> keys;
};

struct Result {
  std::string line;
  std::size_t position;
  bool insert;
  int bells;
};

// Carries on from whatever state editor is in, while the bells are counted from zero for this
// script alone. That lets a test run several scripts in a row and check the refusals of each.
Result edit(LineEditor& editor, const std::vector<Step>& script) {
  int bells = 0;
  for (const Step& step : script) {
    for (const Key& key : step.keys) bells += editor.apply(key).bell ? 1 : 0;
  }
  return {editor.line(), editor.position(), editor.insertMode(), bells};
}

// Starts from an empty line in overwrite mode, the state the table cases take for granted.
Result edit(const std::vector<Step>& script) {
  LineEditor editor;
  return edit(editor, script);
}

struct EditCase {
  // Becomes part of the test's name, so it must be unique within its table and use only letters,
  // digits and underscores.
  const char* name;
  std::vector<Step> script;
  std::string line;
  std::size_t position;
  bool insert;
  int bells;
};

// Case values name themselves in test names and failure messages.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEditorTable : public ::testing::TestWithParam<EditCase> {};

// Only the end state is compared, so a case that needs an intermediate state checked has to be
// split into shorter scripts.
TEST_P(LineEditorTable, GivesLineAndPosition) {
  const EditCase& c = GetParam();
  const Result r = edit(c.script);
  EXPECT_EQ(r.line, c.line);
  EXPECT_EQ(r.position, c.position);
  EXPECT_EQ(r.insert, c.insert);
  EXPECT_EQ(r.bells, c.bells);
}

// Positions count from 0. In "one two  three" the end is 14: the first Ctrl+Left goes back over
// "three" to 9, the second over two blanks and "two" to 4. In TabInsertsInOverwriteMode the
// position is 1 and the next stop 8, so seven blanks go in before "bcdef". In
// OverwritePastTheEndAppends, X replaces b at 1, and Y and Z find nothing under them and lengthen
// the line.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorTable,
    ::testing::Values(
        EditCase{"Typing", {"abc"}, "abc", 3, false, 0},
        EditCase{"OverwriteReplaces", {"abcd", kHome, kRight, "XY"}, "aXYd", 3, false, 0},
        EditCase{"OverwritePastTheEndAppends", {"ab", kLeft, "XYZ"}, "aXYZ", 4, false, 0},
        EditCase{"InsertInserts", {"abcd", kHome, kRight, kInsert, "XY"}, "aXYbcd", 3, true, 0},
        EditCase{"InsertTwiceIsOverwrite", {"ab", kHome, kInsert, kInsert, "X"}, "Xb", 1, false, 0},
        EditCase{"CodePageBytesArePrintable", {charKey(200), charKey(255), charKey(32)},
                 "\xC8\xFF ", 3, false, 0},
        EditCase{"BackspaceDeletesBefore", {"abc", kLeft, kBackspace}, "ac", 1, false, 0},
        EditCase{"BackspaceAtStartDeletesUnder", {"abc", kHome, kBackspace}, "bc", 0, false, 0},
        EditCase{"BackspaceOnEmptyLine", {kBackspace}, "", 0, false, 0},
        EditCase{"DeleteUnder", {"abc", kHome, kDelete}, "bc", 0, false, 0},
        EditCase{"DeleteAtEnd", {"abc", kDelete}, "abc", 3, false, 0},
        EditCase{"LeftAtStartStays", {"ab", kHome, kLeft}, "ab", 0, false, 0},
        EditCase{"RightAtEndAddsBlank", {"ab", kRight, kRight}, "ab  ", 4, false, 0},
        EditCase{"RightInsideMoves", {"ab", kHome, kRight}, "ab", 1, false, 0},
        EditCase{"HomeAndEnd", {"abc", kHome, "X", kEnd, "Y"}, "XbcY", 4, false, 0},
        EditCase{"CtrlLeftToWordStart", {"one two  three", kCtrlLeft}, "one two  three", 9, false,
                 0},
        EditCase{"CtrlLeftTwice", {"one two  three", kCtrlLeft, kCtrlLeft}, "one two  three", 4,
                 false, 0},
        EditCase{"CtrlLeftFromInsideWord", {"one two", kLeft, kCtrlLeft}, "one two", 4, false, 0},
        EditCase{"CtrlLeftOverLeadingBlanks", {"  ab", kCtrlLeft, kCtrlLeft}, "  ab", 0, false, 0},
        EditCase{"CtrlRightToNextWord", {"one two  three", kHome, kCtrlRight}, "one two  three", 4,
                 false, 0},
        EditCase{"CtrlRightFromBlanks", {"one two  three", kHome, kCtrlRight, kCtrlRight},
                 "one two  three", 9, false, 0},
        EditCase{"CtrlRightStopsAtEnd", {"one", kHome, kCtrlRight, kCtrlRight}, "one", 3, false, 0},
        EditCase{"CtrlEndDeletesToEnd", {"abcdef", kHome, kRight, kRight, kCtrlEnd, "X"}, "abX",
                 3, false, 0},
        EditCase{"EscErasesLine", {"abc", kLeft, kEsc}, "", 0, false, 0},
        EditCase{"EscThenTyping", {"abc", kEsc, "d"}, "d", 1, false, 0},
        EditCase{"TabFromStart", {kTab}, std::string(8, ' '), 8, false, 0},
        EditCase{"TabToNextMultipleOf8", {"abc", kTab, "d"}, "abc     d", 9, false, 0},
        EditCase{"TabOnAMultipleOf8AddsEight", {"abcdefgh", kTab}, "abcdefgh" + std::string(8, ' '),
                 16, false, 0},
        EditCase{"TabInsertsInOverwriteMode", {"abcdef", kHome, kRight, kTab},
                 "a       bcdef", 8, false, 0},
        EditCase{"CtrlTLeavesLine", {"ab", kCtrlT}, "ab", 2, false, 0},
        EditCase{"UpDownRing", {"ab", extendedKey(scan::Up), extendedKey(scan::Down)}, "ab", 2,
                 false, 2},
        EditCase{"OtherKeysRing",
                 {"ab", extendedKey(scan::PageUp), extendedKey(scan::CtrlHome), charKey(1),
                  charKey(10), charKey(127), extendedKey(scan::ShiftF1)},
                 "ab", 2, false, 6},
        EditCase{"KeypadArrowsMoveLikeGreyArrows",
                 {"ab", extendedKey(scan::Left, true), "X"}, "aX", 2, false, 0}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Which keys end insert mode and which leave it on.
struct ModeCase {
  const char* name;
  Key key;
  // Insert mode expected after the key, having been on before it.
  bool stillInsert;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class InsertModeTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(InsertModeTable, SwitchesOffOnlyOnEnterEscCtrlEndAndMoves) {
  LineEditor editor;
  // Insert comes last because the Left keys would switch the mode off again. The position is then
  // 2 of 4, so the moving keys have characters on both sides.
  edit(editor, {"abcd", kLeft, kLeft, kInsert});
  // Without this check the cases that expect false would pass even if insert mode had never been
  // switched on.
  ASSERT_TRUE(editor.insertMode());
  editor.apply(GetParam().key);
  EXPECT_EQ(editor.insertMode(), GetParam().stillInsert);
}

// Typing and deleting leave the mode on, and so does a refused key such as Up.
INSTANTIATE_TEST_SUITE_P(
    Keys, InsertModeTable,
    ::testing::Values(ModeCase{"Enter", kEnter, false}, ModeCase{"Esc", kEsc, false},
                      ModeCase{"CtrlEnd", kCtrlEnd, false}, ModeCase{"Left", kLeft, false},
                      ModeCase{"Right", kRight, false}, ModeCase{"Home", kHome, false},
                      ModeCase{"End", kEnd, false}, ModeCase{"CtrlLeft", kCtrlLeft, false},
                      ModeCase{"CtrlRight", kCtrlRight, false}, ModeCase{"Typing", charKey('x'), true},
                      ModeCase{"Backspace", kBackspace, true}, ModeCase{"Delete", kDelete, true},
                      ModeCase{"Tab", kTab, true}, ModeCase{"CtrlT", kCtrlT, true},
                      ModeCase{"UpRings", extendedKey(scan::Up), true}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(LineEditor, HoldsAtMost255Characters) {
  LineEditor editor;
  const std::string full(255, 'x');
  EXPECT_EQ(edit(editor, {full.c_str()}).bells, 0);
  // At position 255 there is nothing to overwrite, so y needs room and is refused, as are the
  // blanks of Right and Tab. Tab stops at its first refused blank, which makes three bells for
  // three keys.
  const Result r = edit(editor, {"y", kRight, kTab});
  EXPECT_EQ(r.line, full);
  EXPECT_EQ(r.bells, 3);

  // A full line still takes overwriting, and insert mode refuses.
  edit(editor, {kHome, "ab"});
  EXPECT_EQ(editor.line().substr(0, 3), "abx");
  // The position is 2 after "ab", so in overwrite mode c would have replaced an x; only the switch
  // to insert mode makes it need a 256th character.
  EXPECT_EQ(edit(editor, {kInsert, "c"}).bells, 1);
  EXPECT_EQ(editor.line().size(), 255u);
}

TEST(LineEditor, TabNearTheLimitAddsWhatFitsThenRings) {
  LineEditor editor;
  // The temporary string lasts until the call returns, and Step has copied its characters by then.
  edit(editor, {std::string(250, 'x').c_str()});
  const Result r = edit(editor, {kTab});
  // From 250 the next stop is 256. Five blanks fill the line to 255, and the sixth is refused with
  // a single bell.
  EXPECT_EQ(r.line, std::string(250, 'x') + "     ");
  EXPECT_EQ(r.bells, 1);
}

TEST(LineEditor, OutcomeSaysWhatHappened) {
  LineEditor editor;
  EditOutcome typed = editor.apply(charKey('a'));
  EXPECT_TRUE(typed.changed);
  EXPECT_FALSE(typed.bell || typed.done || typed.toggleLegend);

  EXPECT_FALSE(editor.apply(extendedKey(scan::Delete)).changed);  // nothing under the end
  EXPECT_TRUE(editor.apply(kLeft).changed);
  // The Left before it already reached 0, so this one has nowhere to go; it is no refusal and the
  // editor just reports no change.
  EXPECT_FALSE(editor.apply(kLeft).changed);

  const EditOutcome up = editor.apply(extendedKey(scan::Up));
  EXPECT_TRUE(up.bell);
  EXPECT_FALSE(up.changed);

  const EditOutcome legend = editor.apply(kCtrlT);
  EXPECT_TRUE(legend.toggleLegend);
  // The editor only passes the request on; its line and position stay as they were.
  EXPECT_FALSE(legend.changed);

  const EditOutcome enter = editor.apply(kEnter);
  EXPECT_TRUE(enter.done);
  // Enter leaves the text in place for the caller to read, and a new entry needs a new editor or a
  // cleared line.
  EXPECT_EQ(editor.line(), "a");
}

}  // namespace
}  // namespace korvelin::console
