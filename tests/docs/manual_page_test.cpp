// The manual page korvelin(1) as man shows it.
#include <gtest/gtest.h>

#include "e2e/command.hpp"

namespace korvelin::e2e {
namespace {

const std::string kManualPage = std::string(KORVELIN_SOURCE_DIR) + "/docs/korvelin.1";

TEST(ManualPage, GroffFindsNothingToWarnAbout) {
  // -ww turns on every warning; -z formats the page without writing it out.
  const CommandResult groff = runCommand({"groff", "-man", "-ww", "-z", kManualPage});
  ASSERT_NE(groff.status, 127) << "groff is missing (Debian package groff-base)";
  EXPECT_EQ(groff.status, 0) << groff.describe();
  EXPECT_EQ(groff.err, "") << groff.describe();
}

TEST(ManualPage, FitsAnEightyColumnTerminal) {
  // groff does not warn about an example line wider than the page, which the terminal then
  // wraps; so the page is rendered as plain text for 80 columns and every line measured.
  const CommandResult groff =
      runCommand({"groff", "-man", "-Tutf8", "-P-cbou", "-rLL=78n", kManualPage});
  ASSERT_EQ(groff.status, 0) << groff.describe();
  int row = 0;
  for (const std::string& line : splitLines(groff.out)) {
    ++row;
    std::size_t width = 0;
    for (unsigned char c : line) width += (c & 0xC0) != 0x80 ? 1 : 0;
    EXPECT_LE(width, 80u) << "rendered line " << row << ": " << line;
  }
}

}  // namespace
}  // namespace korvelin::e2e
