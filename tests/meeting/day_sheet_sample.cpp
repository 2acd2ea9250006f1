// Writes the sheet and the text of a club's day of twelve runs, timed and journaled in memory
// as the timer does it, for the browser's test of the sheet: korvelin_day_sheet_sample DIR.
#include <fstream>
#include <iostream>
#include <string>

#include "meeting/day.hpp"
#include "meeting/day_sheet.hpp"
#include "support/club_day.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: korvelin_day_sheet_sample DIR\n";
    return 2;
  }
  const std::string folder = argv[1];
  korvelin::testing::JournalledDay journals;
  const korvelin::meeting::Programme programme = korvelin::testing::clubDayProgramme(12);
  korvelin::testing::timeClubDay(journals, programme, 12);
  const korvelin::meeting::Day day = korvelin::meeting::readDay(journals.files, "day", programme);
  std::ofstream(folder + "/day.html") << korvelin::meeting::daySheet(programme, day);
  std::ofstream(folder + "/day.txt") << korvelin::meeting::dayText(programme, day);
  return day.results.size() == 12 ? 0 : 1;
}
