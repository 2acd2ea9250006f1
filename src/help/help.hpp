// The help menu with its six pages, and the about, contact and registering pages.
#pragma once

#include "console/console.hpp"

namespace korvelin::help {

/// Runs the help menu until its exit item 9 is chosen, then draws the main menu again.
void showHelpMenu(console::Console& console);
/// Draws the ten lines of the help menu from row 13, column 1.
void drawHelpMenu(console::Console& console);
/// Shows help page 1 to 6 screen by screen, then clears the screen and draws the header and
/// the help menu.
void showHelpPage(console::Console& console, int page);

/// Shows the about page until a key is pressed, then draws the main menu again.
void showAboutPage(console::Console& console);
/// Shows the maker's addresses until a key is pressed, then draws the main menu again.
void showContactPage(console::Console& console);
/// Shows the registering note over the main menu until a key is pressed, then draws the main
/// menu again.
void showRegisteringPage(console::Console& console);

}  // namespace korvelin::help
