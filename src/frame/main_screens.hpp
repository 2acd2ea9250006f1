// The header line and the main menu, which every screen of the program draws.
#pragma once

#include <string>

#include "console/console.hpp"

namespace korvelin::frame {

/// The header line's text: 13 blanks, the title, 2 blanks, the version, 2 blanks, the notice.
std::string headerText();

/// Prints the header line on row 1; rows 2 and 3 stay blank; the cursor ends at row 4, column 1.
void drawHeader(console::Console& console);

/// Prints the ten lines of the main menu from row 13; the cursor ends at row 23, column 1.
void drawMainMenu(console::Console& console);

}  // namespace korvelin::frame
