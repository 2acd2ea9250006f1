// The day's results sheet: one HTML document, a printed page of A4 per class, with the class's
// runs, the grid of its next run, its points and its champion. Static: everything is written
// in the HTML, and it holds no script.
#pragma once

#include <string>

#include "meeting/day.hpp"
#include "meeting/programme.hpp"

namespace korvelin::meeting {

/// The sheet of the day: a section per class of the programme (in its order) that has a run
/// held or coming, each printed on a page of its own.
std::string daySheet(const Programme& programme, const Day& day);

}  // namespace korvelin::meeting
