#include "help/help.hpp"

#include <string>

#include "frame/main_screens.hpp"
#include "help/help_texts.hpp"

namespace korvelin::help {

namespace {

// The next key, waiting for it if none is there. Every read is followed by a check point, as
// in the main menu, and the one wait blocks until a keystroke arrives: nothing spins.
std::string nextKey(console::Console& console) {
  for (;;) {
    std::string key = console.readKey();
    console.checkEvents();
    if (!key.empty()) return key;
    console.waitForKey();
  }
}

void backToMainMenu(console::Console& console) {
  console.clearScreen();
  frame::drawHeader(console);
  frame::drawMainMenu(console);
}

// The common end of the about, contact and registering pages: the prompt, one key that is
// thrown away, and the main menu.
void finishInfoPage(console::Console& console, int row, bool endLine) {
  console.moveCursor(row, 23);
  console.printText(kInfoPrompt, endLine);
  nextKey(console);
  backToMainMenu(console);
}

void printLines(console::Console& console, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) console.printText(line, true);
}

}  // namespace

void drawHelpMenu(console::Console& console) {
  console.moveCursor(13, 1);
  for (std::string_view line : helpMenuLines()) console.printText(line, true);
}

void showHelpMenu(console::Console& console) {
  console.clearScreen();
  frame::drawHeader(console);
  drawHelpMenu(console);
  for (;;) {
    const std::string key = nextKey(console);
    if (key == "9") break;
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '6') showHelpPage(console, key[0] - '0');
    // Every other key, ESC and the extended keys included, leaves the menu as it is.
    frame::drawHeader(console);
    drawHelpMenu(console);
  }
  backToMainMenu(console);
}

void showHelpPage(console::Console& console, int page) {
  for (const HelpScreen& screen : helpPage(page)) {
    console.clearScreen();
    frame::drawHeader(console);
    console.moveCursor(5, 1);
    for (std::string_view line : screen.lines) console.printText(line, true);
    console.moveCursor(23, 23);
    console.printText(screen.prompt, true);
    nextKey(console);
  }
  console.clearScreen();
  frame::drawHeader(console);
  drawHelpMenu(console);
}

void showAboutPage(console::Console& console) {
  console.clearScreen();
  frame::drawHeader(console);
  printLines(console, aboutLines());
  finishInfoPage(console, 23, true);
}

void showContactPage(console::Console& console) {
  console.clearScreen();
  frame::drawHeader(console);
  printLines(console, contactLines());
  finishInfoPage(console, 23, true);
}

void showRegisteringPage(console::Console& console) {
  // Drawn over the main menu without a clear: the padded rows cover every menu row.
  frame::drawHeader(console);
  printLines(console, registeringLines());
  // Ending the line on row 24 would scroll the page up.
  finishInfoPage(console, 24, false);
}

}  // namespace korvelin::help
