// The manual pages korvelin(1), korvelin-live(1) and korvelin-speak(1) as man shows them.
#include <gtest/gtest.h>

#include <cctype>

#include "e2e/command.hpp"

namespace korvelin::e2e {
namespace {

class ManualPage : public ::testing::TestWithParam<const char*> {
 protected:
  const std::string kManualPage = std::string(KORVELIN_SOURCE_DIR) + "/docs/" + GetParam();
};

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, ::testing::Values("korvelin.1", "korvelin-live.1", "korvelin-speak.1"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST_P(ManualPage, GroffFindsNothingToWarnAbout) {
  // -ww turns on every warning; -z formats the page without writing it out.
  const CommandResult groff = runCommand({"groff", "-man", "-ww", "-z", kManualPage});
  ASSERT_NE(groff.status, 127) << "groff is missing (Debian package groff-base)";
  EXPECT_EQ(groff.status, 0) << groff.describe();
  EXPECT_EQ(groff.err, "") << groff.describe();
}

TEST_P(ManualPage, FitsAnEightyColumnTerminal) {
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
