// The records of the RMonitor timing protocol, one function each, written as the protocol
// writes them: "$" and the command, the fields after commas, texts in double quotes, times
// as HH:MM:SS.sss (HH:MM:SS in the heartbeat), and CR LF at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvelin::rmonitor {

/// The line end of every record.
inline constexpr std::string_view kRecordEnd = "\r\n";

/// A duration or a time of day as HH:MM:SS.sss, from a whole number of thousandths (negative
/// as 0); a duration of a day or more counts its hours on: 25:00:00.000.
std::string timeField(long long thousandths);
/// The same to the whole second, HH:MM:SS.
std::string wholeTimeField(long long seconds);
/// text as a quoted field. The protocol has no escape, so a double quote becomes an
/// apostrophe, a comma a semicolon, and a control character a blank.
std::string quoted(std::string_view text);

/// $F, the heartbeat: laps to go, time to go, the time of day (cut to the day), the race's
/// time, the flag
/// (padded to six characters: "Green ", "Finish", six blanks for none).
std::string heartbeatRecord(int lapsToGo, long long secondsToGo, long long timeOfDay,
                            long long raceSeconds, std::string_view flag);
/// $A, a competitor: registration number, number, transponder, first and last name,
/// nationality, class.
std::string competitorRecord(std::string_view registration, std::string_view number,
                             long transponder, std::string_view firstName,
                             std::string_view lastName, std::string_view nationality,
                             int classNumber);
/// $COMP, a competitor with its additional data in place of the transponder.
std::string extendedCompetitorRecord(std::string_view registration, std::string_view number,
                                     int classNumber, std::string_view firstName,
                                     std::string_view lastName, std::string_view nationality,
                                     std::string_view additional);
/// $B, the run: its number and description.
std::string runRecord(long number, std::string_view description);
/// $C, a class: its number and description.
std::string classRecord(int number, std::string_view description);
/// $E, a setting of the track: its name and value.
std::string settingRecord(std::string_view name, std::string_view value);
/// $G, a race position: position, registration number, laps (empty for none), total time.
std::string racePositionRecord(int position, std::string_view registration,
                               std::optional<int> laps, long long totalThousandths);
/// $H, a practice or qualifying position: position, registration number, the best lap's
/// number (empty for none), its time.
std::string bestLapPositionRecord(int position, std::string_view registration,
                                  std::optional<int> bestLap, long long bestThousandths);
/// $I, the reset for a new run: the time of day and the date ("24 dec 26").
std::string initRecord(long long timeOfDayThousandths, std::string_view date);
/// $J, a passing: registration number, lap time, total time.
std::string passingRecord(std::string_view registration, long long lapThousandths,
                          long long totalThousandths);

}  // namespace korvelin::rmonitor
