/*
 * Builds the header text from the maker's constants and draws the header and the main menu. Both
 * draw functions place the cursor themselves and clear nothing, so a caller that needs an empty
 * screen clears it first.
 */
#include "frame/main_screens.hpp"

#include "console/screen.hpp"
#include "frame/maker.hpp"

namespace korvelin::frame {

std::string headerText() {
  std::string text(13, ' ');
  text += maker::kProgramTitle;
  text += "  ";
  text += maker::kVersion;
  text += "  ";
  text += maker::kNotice;
  // A longer notice is cut at the screen width; the present text has 13 + 8 + 2 + 4 + 2 + 24 = 53
  // characters.
  return text.substr(0, console::Screen::kColumns);
}

void drawHeader(console::Console& console) {
  console.moveCursor(1, 1);
  console.printText(headerText(), true);
  console.moveCursor(4, 1);
}

void drawMainMenu(console::Console& console) {
  static constexpr const char* kLines[] = {
      "  PRESS KEY TO SELECT",
      "  (1)  Enter Registration Information",
      "  (2)  Laptiming",
      "  (3)  Post Processing",
      "  (4)  ",
      "  (5)                                     (A)  ABOUT",
      "  (6)                                     (C)  CONTACTING THE AUTHOR",
      "  (7)  TRACK LENGTH                       (H)  HELP FILE",
      "  (8)  SAVE DATA TO FILE                  (R)  REGISTERING",
      "  (9)                                    (ESC)  QUIT",
  };
  console.moveCursor(13, 1);
  for (const char* line : kLines) console.printText(line, true);
}

}  // namespace korvelin::frame
