// The identifier screen, where the cars get their names before timing, and the lap-timing
// operation that leads from it to the timing screen and back to the main menu.
#include <string>

#include "frame/main_screens.hpp"
#include "timing/lap_timing.hpp"

namespace korvelin::timing {
namespace {

struct IdentifierPlace {
  int row;
  int column;
  const char* label;
};

constexpr IdentifierPlace kPlaces[run::kCars + 1] = {
    {0, 0, ""},
    {4, 1, "    Car One  "},
    {5, 1, "    Car Two  "},
    {6, 1, "  Car Three  "},
    {7, 1, "   Car Four  "},
    {4, 40, "   Car Five  "},
    {5, 40, "   Car Six   "},
    {6, 40, "  Car Seven  "},
    {7, 40, "  Car Eight  "},
};

constexpr const char* kSelectionRows[] = {
    "  (1)  Car One Identifier",   "  (2)  Car Two Identifier",   "  (3)  Car Three Identifier",
    "  (4)  Car Four Identifier",  "  (5)  Car Five Identifier",  "  (6)  Car Six Identifier",
    "  (7)  Car Seven Identifier", "  (8)  Car Eight Identifier", "  (9)  CONTINUE",
};

constexpr const char* kPrompts[run::kCars + 1] = {
    "",
    "  Car One Identifier =",
    "  Car Two Identifier =",
    "  Car Three Identifier =",
    "  Car Four Identifier =",
    "  Car Five Identifier =",
    "  Car Six Identifier =",
    "  Car Seven Identifier =",
    "  Car Eight Identifier =",
};

}  // namespace

void LapTiming::runLapTiming() {
  identifierLoop();
  setUpTimingScreen();
  refreshLoop();
  returnToMainMenu();
}

void LapTiming::returnToMainMenu() {
  console_.statusLine().showState(false);
  console_.clearScreen();
  frame::drawHeader(console_);
  frame::drawMainMenu(console_);
}

void LapTiming::identifierLoop() {
  bool done = false;
  while (!done) {
    // After the name read in the pass before.
    console_.checkEvents();
    console_.clearScreen();
    frame::drawHeader(console_);
    drawIdentifierList();
    console_.moveCursor(13, 1);
    console_.printText("  PRESS KEY TO SELECT", true);
    for (const char* selection : kSelectionRows) console_.printText(selection, true);
    const int key = readDigitKey();
    if (key >= 1 && key <= run::kCars) {
      console_.moveCursor(10, 1);
      run_.changeIdentifier(key, console_.inputText(kPrompts[key]));
    }
    if (key == 9) done = true;
  }
}

void LapTiming::drawIdentifierList() {
  for (int car = 1; car <= run::kCars; ++car) {
    console_.moveCursor(kPlaces[car].row, kPlaces[car].column);
    console_.printText(kPlaces[car].label);
    console_.printText(run_.setUp().identifier(car), true);
  }
}

int LapTiming::readDigitKey() {
  for (;;) {
    const std::string key = console_.readKey();
    console_.checkEvents();
    // The value of the key's text as a number: only the digits 1 to 9 count; 0, letters,
    // control keys and the two-character texts of extended keys all read as 0.
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') return key[0] - '0';
    if (key.empty()) console_.waitForKey();
  }
}

}  // namespace korvelin::timing
