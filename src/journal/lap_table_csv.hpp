// The laps of a journal's run as comma-separated values, for a spreadsheet.
#pragma once

#include <string>

#include "journal/journal_reader.hpp"

namespace korvelin::journal {

/// The header line of the table.
inline constexpr const char* kCsvHeader = "car,identifier,lap,lap_time,seconds,time_of_day,mark,counts";

/// One row per completed lap, car by car and lap by lap, after the header: the car, its
/// identifier in UTF-8 (trailing blanks and NULs dropped), the lap number, the lap's time as
/// the clock measured it to the hundredth ("1:12.34"), the same in seconds ("72.34"), the
/// time of day of the press that ended the lap, the lap's suspect mark (short, long, resumed,
/// split, or empty) and whether the lap counts in the session ("yes"; "no" for a lap after the
/// car took the chequered flag). RFC 4180: CR LF line ends, quotes where needed.
std::string lapTableCsv(const JournalRun& run);

}  // namespace korvelin::journal
