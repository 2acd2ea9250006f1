// The main menu's rows 13 to 22 as the user sees them, written out once for the tests of every
// screen that returns to it.
#pragma once

#include <string>
#include <vector>

namespace korvelin::expected {

inline const std::vector<std::string> kMainMenuRows = {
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

}  // namespace korvelin::expected
