// The run journal's text: one event a line, each line opening with the time of day for a person
// reading it. The writer and the reader share every rule of the layout here.
//
//   korvelin-journal 4
//   10:00:00.00 setup metric 0.75 "Kart 14     " "Blue 7      " "\x00\x00..." ... (eight) time 1200
//   10:00:00.00 title "Six Hours"   (from version 4: the event, before the start)
//   10:00:00.00 rules 120 6 3600 4500 1800 1800
//   10:00:00.00 entry 3 "Team" "Class" "Driver 1" "Driver 2"
//   10:00:00.00 start 36000
//   10:01:12.34 press 3 36072.34
//   10:01:13.02 withdraw 3 36072.34
//   10:02:30.50 split 3 36135.6   (from version 2)
//   10:03:40.00 pit-in 3 36220   (from version 4)
//   10:04:21.50 pit-out 3 36261.5
//   10:04:22.00 pit-withdraw 3 36261.5
//   10:05:00.00 finish 36300
//   10:05:10.00 track 0.8
//   10:05:15.00 reopen 36300   (from version 3)
//   10:05:20.00 name 2 "Red 9       "
//   10:06:00.00 saved "race.txt"
//   10:06:30.00 resumed   (after "torn" when the last line had been cut off)
//   10:06:30.50 live 8080 50000   (the page's port, then the feed's if it runs)
//   10:07:00.00 quit
//
// The set-up ends with the session: "practice", "time SECONDS" or "laps N"; a version 1
// journal has none and is practice.
//
// Numbers are the shortest decimal text that reads back as the same single-precision value;
// texts stand in double quotes, with \" \\ and \xHH for every byte outside printable ASCII.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "run/run.hpp"

namespace korvelin::journal {

/// The first line of every journal; the number is the format's version.
inline constexpr std::string_view kFormatName = "korvelin-journal";
/// The version of the format this program writes and the newest it reads.
inline constexpr int kFormatVersion = 4;
/// The first version whose journals may hold split lines.
inline constexpr int kSplitVersion = 2;
/// The first version whose journals may hold reopen lines.
inline constexpr int kReopenVersion = 3;
/// The first version whose journals may hold a live line.
inline constexpr int kLiveVersion = 3;
/// The first version whose journals may hold the event: title, rules and entry lines.
inline constexpr int kEventVersion = 4;
/// The first version whose journals may hold pit marks.
inline constexpr int kPitVersion = 4;
/// The longest timed race a journal before the current version holds, in seconds: under a
/// day. The current version holds up to run::kLongestRaceSeconds.
inline constexpr int kDayRaceSeconds = 86399;

/// The words that name each event, the second field of its line.
namespace event {
inline constexpr std::string_view kSetup = "setup";
inline constexpr std::string_view kStart = "start";
/// The event's title, between the set-up and the start.
inline constexpr std::string_view kTitle = "title";
/// The team race's rules, between the set-up and the start: six whole numbers of seconds
/// (the stops' one a count).
inline constexpr std::string_view kRules = "rules";
/// One car's entry, between the set-up and the start: the car, its team, its class and its
/// drivers in their planned order.
inline constexpr std::string_view kEntry = "entry";
inline constexpr std::string_view kPress = "press";
inline constexpr std::string_view kWithdraw = "withdraw";
/// A car's last completed lap split in two; the clock value of the press that ended it.
inline constexpr std::string_view kSplit = "split";
/// A car entering the pit lane; the clock value of the mark.
inline constexpr std::string_view kPitIn = "pit-in";
/// A car leaving the pit lane; the clock value of the mark.
inline constexpr std::string_view kPitOut = "pit-out";
/// A car's last pit mark taken back; the clock value of that mark.
inline constexpr std::string_view kPitWithdraw = "pit-withdraw";
inline constexpr std::string_view kFinish = "finish";
/// The run's finish taken back, timing going on; the clock value of that finish.
inline constexpr std::string_view kReopen = "reopen";
inline constexpr std::string_view kTrack = "track";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kSaved = "saved";
inline constexpr std::string_view kResumed = "resumed";
/// Says that the line before it was cut off when the program ended; written on resuming.
inline constexpr std::string_view kTorn = "torn";
inline constexpr std::string_view kQuit = "quit";
/// The ports korvelin-live serves the run on (the page's, then the feed's when it runs), so
/// that a resume brings them back.
inline constexpr std::string_view kLive = "live";
}  // namespace event

/// The first line, with its line end.
std::string headerLine();

/// The shortest decimal text of value that reads back as exactly the same single.
std::string numberField(float value);

/// The number read from field, if the whole field is one finite decimal number.
std::optional<float> readNumberField(std::string_view field);

/// text in double quotes, every byte outside printable ASCII (NUL included) as \xHH.
std::string quotedField(std::string_view text);

/// The bytes of a quoted field, if field is one well-formed quoted text.
std::optional<std::string> readQuotedField(std::string_view field);

/// The time of day of a clock value to the hundredth: HH:MM:SS.hh.
std::string timeOfDayText(float clock);

/// Whether field has the shape HH:MM:SS.hh of a time of day.
bool isTimeOfDayField(std::string_view field);

/// The word of the units: "metric" or "english".
std::string_view unitsField(run::Units units);

/// The words of the session at the end of the set-up.
namespace session {
inline constexpr std::string_view kPractice = "practice";
inline constexpr std::string_view kTime = "time";
inline constexpr std::string_view kLaps = "laps";
}  // namespace session

/// The session's fields of the set-up: "practice", "time SECONDS" or "laps N".
std::string sessionFields(const run::Session& session);

/// The fields of a set-up line: the units, the track length, the eight identifiers and the
/// session.
std::string setUpFields(const run::SetUp& setUp);

/// The lines of the event that stand between the set-up and the start: the title, the rules
/// and each entry, each only when set; stamped with clock.
std::string eventSetUpLines(float clock, const run::SetUp& setUp);

/// One event line: the time of day of clock, the event word, the fields, and the line end.
std::string eventLine(float clock, std::string_view word, std::string_view fields = {});

}  // namespace korvelin::journal
