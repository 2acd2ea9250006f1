// The help menu with its six pages, and the about, contact and registering pages.
#pragma once

#include "console/console.hpp"

namespace korvelin::help {

void showHelpMenu(console::Console& console);
void drawHelpMenu(console::Console& console);
void showHelpPage(console::Console& console, int page);

void showAboutPage(console::Console& console);
void showContactPage(console::Console& console);
void showRegisteringPage(console::Console& console);

}  // namespace korvelin::help
