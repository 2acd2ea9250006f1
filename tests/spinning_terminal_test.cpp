#include "spinning_terminal.hpp"

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "support/scripted_terminal.hpp"

namespace korvelin::console {
namespace {

// The scripted terminal moves its clock on only as far as a wait's timeout lets it, so a clock
// that stays put shows a wait that did not block.
TEST(SpinningTerminal, EveryWaitReturnsAtOnceAndStillCollectsKeys) {
  ScriptedClock clock(100);
  ScriptedTerminal script(clock);
  script.at(105).type("x");
  SpinningTerminal spinning(script);
  Console console(spinning, clock);

  console.waitUntil(110);
  console.waitForKey();
  EXPECT_EQ(clock.now(), 100);
  EXPECT_EQ(console.readKey(), "");
  EXPECT_GE(script.presents(), 2);

  clock.set(105);
  console.waitForKey();
  EXPECT_EQ(console.readKey(), "x");
}

}  // namespace
}  // namespace korvelin::console
