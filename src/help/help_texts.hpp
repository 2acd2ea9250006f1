// The fixed texts of the help menu, the six help pages and the about, contact and registering
// pages, kept as data so that the drawing code holds no wording and a test can check the layout.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::help {

/// The prompt of a help screen that is not the last one of its page.
inline constexpr std::string_view kNextScreenPrompt = "Press any key for next screen.";
/// The prompt of the last help screen of a page (page 3 also shows it on its third screen).
inline constexpr std::string_view kContinuePrompt = "Press any key for to continue.";
/// The prompt of the about, contact and registering pages.
inline constexpr std::string_view kInfoPrompt = "Press any key to continue";

/// The width to which the registering page pads its rows from row 12 on, so that they cover
/// every row of the main menu underneath.
inline constexpr std::size_t kRegisteringRowWidth = 72;

/// One screen of a help page: its text lines from row 5 on and the prompt on row 23.
struct HelpScreen {
  std::span<const std::string_view> lines;
  std::string_view prompt;
};

/// The ten lines of the help menu, drawn from row 13.
std::span<const std::string_view> helpMenuLines();

/// The screens of help page 1 to 6, in order; empty for any other number.
std::span<const HelpScreen> helpPage(int page);

/// The about page's text lines, rows 4 to 21.
std::vector<std::string> aboutLines();
/// The contact page's text lines, rows 4 to 21.
std::vector<std::string> contactLines();
/// The registering page's text lines, rows 4 to 23; those from row 12 on are padded with blanks
/// to at least kRegisteringRowWidth columns.
std::vector<std::string> registeringLines();

}  // namespace korvelin::help
