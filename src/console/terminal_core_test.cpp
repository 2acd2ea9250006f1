#include "console/terminal_core.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <limits>
#include <tuple>
#include <vector>

#include "console/system_terminal.hpp"

namespace korvelin::console {
namespace {

using Change = std::tuple<int, int, int>;  // row, first column, last column

std::vector<Change> changes(ShownScreen& shown, Screen& screen) {
  std::vector<Change> found;
  shown.update(screen, [&](int row, int first, int last) { found.emplace_back(row, first, last); });
  screen.clearDirty();
  return found;
}

TEST(ShownScreen, ReportsTheOutermostChangedCellsOfEachChangedRow) {
  Screen screen;
  ShownScreen shown;
  // A new screen is blank in light grey on black, as the copy is: nothing to send.
  EXPECT_TRUE(changes(shown, screen).empty());

  screen.moveCursor(3, 10);
  screen.printText("ab", false);
  screen.moveCursor(3, 40);
  screen.printText("c", false);
  screen.moveCursor(7, 80);
  screen.printText("z", false);
  EXPECT_EQ(changes(shown, screen), (std::vector<Change>{{3, 10, 40}, {7, 80, 80}}));
  EXPECT_EQ(shown.cell(3, 11).ch, 'b');

  // The same text again marks the row changed, yet no cell differs from the copy.
  screen.moveCursor(3, 10);
  screen.printText("ab", false);
  EXPECT_TRUE(changes(shown, screen).empty());

  // Only the colour differs: that is a change too.
  screen.setColours(14, 1);
  screen.moveCursor(3, 11);
  screen.printText("b", false);
  EXPECT_EQ(changes(shown, screen), (std::vector<Change>{{3, 11, 11}}));
  EXPECT_EQ(shown.cell(3, 11).attr, colourAttr(14, 1));
}

TEST(ShownScreen, RedrawAllReportsEveryCellOfEveryRowOnce) {
  Screen screen;
  ShownScreen shown;
  screen.clearDirty();
  shown.redrawAll();
  const std::vector<Change> all = changes(shown, screen);
  ASSERT_EQ(all.size(), static_cast<std::size_t>(Screen::kRows));
  for (int r = 1; r <= Screen::kRows; ++r) EXPECT_EQ(all[r - 1], Change(r, 1, Screen::kColumns));
  EXPECT_TRUE(changes(shown, screen).empty());
}

TEST(SizeNotice, NamesTheNeededAndTheActualSize) {
  EXPECT_EQ(sizeNotice("a terminal", 79, 30),
            "KORVELIN needs a terminal of 80x25 (columns x rows); this one is 79x30.");
  EXPECT_TRUE(tooSmallForScreen(79, 30));
  EXPECT_TRUE(tooSmallForScreen(200, 24));
  EXPECT_FALSE(tooSmallForScreen(80, 25));
  EXPECT_FALSE(tooSmallForScreen(132, 50));
}

TEST(WaitDeadline, BlocksForWhatIsLeftThenLooksOnceMore) {
  WaitDeadline deadline(2.5, 100.0);
  EXPECT_DOUBLE_EQ(*deadline.nextBlock(100.0), 2.5);
  EXPECT_DOUBLE_EQ(*deadline.nextBlock(101.0), 1.5);
  // Time is up: one look at what has already arrived, then the wait is over.
  EXPECT_EQ(deadline.nextBlock(102.5), 0.0);
  EXPECT_EQ(deadline.nextBlock(102.6), std::nullopt);
}

TEST(WaitDeadline, ZeroIsOneLookAndANegativeTimeoutHasNoLimit) {
  WaitDeadline look(0, 5.0);
  EXPECT_EQ(look.nextBlock(5.0), 0.0);
  EXPECT_EQ(look.nextBlock(5.0), std::nullopt);

  WaitDeadline forever(-1, 5.0);
  EXPECT_EQ(forever.nextBlock(1e9), std::numeric_limits<double>::infinity());
  EXPECT_EQ(forever.nextBlock(1e12), std::numeric_limits<double>::infinity());
}

// A clock that stands still (or steps back) never ends a wait by itself: the blocks that the
// system ended at their timeout count as their full length.
TEST(WaitDeadline, EndsOnAClockThatStandsStillOrStepsBack) {
  WaitDeadline still(1.0, 50.0);
  EXPECT_DOUBLE_EQ(*still.nextBlock(50.0), 1.0);
  still.ranOut(0.6, 50.0, 50.0);
  EXPECT_DOUBLE_EQ(*still.nextBlock(50.0), 0.4);
  still.ranOut(0.4, 50.0, 50.0);
  EXPECT_EQ(still.nextBlock(50.0), 0.0);
  EXPECT_EQ(still.nextBlock(50.0), std::nullopt);

  WaitDeadline back(1.0, 50.0);
  EXPECT_DOUBLE_EQ(*back.nextBlock(50.0), 1.0);
  back.ranOut(1.0, 50.0, 20.0);  // the clock went back 30 s during the block
  EXPECT_EQ(back.nextBlock(20.0), 0.0);

  // A block the clock counted in part is not counted twice.
  WaitDeadline part(1.0, 50.0);
  EXPECT_DOUBLE_EQ(*part.nextBlock(50.0), 1.0);
  part.ranOut(0.5, 50.0, 50.2);
  EXPECT_DOUBLE_EQ(*part.nextBlock(50.2), 0.5);
}

TEST(MonotonicSeconds, NeverGoesBack) {
  double last = monotonicSeconds();
  for (int i = 0; i < 1000; ++i) {
    const double now = monotonicSeconds();
    EXPECT_GE(now, last);
    last = now;
  }
}

// A terminal that says on standard error when it is given back.
class AnnouncingTerminal : public SystemTerminal {
 public:
  void present(const Screen&, bool) override {}
  void waitForInput(double, std::vector<Key>&) override {}
  void bell() override {}
  void restore() override { std::fputs("terminal restored\n", stderr); }
  int stopExitStatus() const override { return 0; }
};

TEST(RestoreAtTerminate, TerminateGivesTheTerminalBackFirst) {
  // What an exception that nobody catches ends in.
  EXPECT_DEATH(
      {
        AnnouncingTerminal terminal;
        restoreAtTerminate(terminal);
        std::terminate();
      },
      "terminal restored");
}

TEST(RestoreAtTerminate, AForgottenTerminalIsLeftAlone) {
  AnnouncingTerminal first;
  AnnouncingTerminal second;
  const std::terminate_handler before = std::get_terminate();
  restoreAtTerminate(first);
  EXPECT_EQ(terminalToRestore(), &first);
  forgetAtTerminate(second);  // not the registered one: nothing changes
  EXPECT_EQ(terminalToRestore(), &first);
  forgetAtTerminate(first);
  EXPECT_EQ(terminalToRestore(), nullptr);
  EXPECT_EQ(std::get_terminate(), before);
}

}  // namespace
}  // namespace korvelin::console
