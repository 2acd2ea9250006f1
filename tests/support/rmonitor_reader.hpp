// A reader of the RMonitor timing protocol as its document describes it, for the tests: it
// checks every record a feed sends (the "$" and a known command, the number of fields, each
// field's type: a number, a text in double quotes, a time HH:MM:SS.sss or HH:MM:SS, CR LF at
// the end) and rebuilds from them what a scoreboard shows.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::standings {
struct Standings;
}

namespace korvelin::testing {

/// One record, its fields without quotes.
struct RmonitorRecord {
  std::string command;              ///< "F", "A", "COMP", "B", "C", "E", "G", "H", "I", "J".
  std::vector<std::string> fields;  ///< The fields after the command, unquoted.
};

/// The record of one line (without its CR LF), or none with *error set to what is wrong.
std::optional<RmonitorRecord> readRmonitorRecord(std::string_view line, std::string* error);

/// Seconds of a time field, HH:MM:SS.sss or HH:MM:SS; none when it is neither.
std::optional<double> rmonitorSeconds(std::string_view field);

/// What a scoreboard knows of one competitor.
struct RmonitorCompetitor {
  std::string number;
  std::string lastName;
  int classNumber = 0;  ///< Of its latest $A or $COMP.
  int racePosition = 0;
  std::optional<int> laps;
  std::string totalTime;  ///< As sent, HH:MM:SS.sss.
  int bestPosition = 0;
  std::optional<int> bestLap;
  std::string bestTime;
  std::string lastLapTime;       ///< Of its latest passing; empty before one.
  std::string lastPassingTotal;  ///< The race time of its latest passing; empty before one.
  int passings = 0;
};

/// The state a scoreboard rebuilds from a feed.
class RmonitorScoreboard {
 public:
  /// Takes bytes as they arrive (records may be split anywhere); false, with error() set, at
  /// the first record that breaks the protocol.
  bool take(std::string_view bytes);
  const std::string& error() const { return error_; }

  /// Every record read, in order.
  const std::vector<RmonitorRecord>& records() const { return records_; }
  /// The competitors by registration number, since the last reset ($I).
  const std::map<std::string, RmonitorCompetitor>& competitors() const { return competitors_; }
  /// The latest heartbeat's fields; none before one.
  const std::optional<RmonitorRecord>& heartbeat() const { return heartbeat_; }
  /// The resets read.
  int resets() const { return resets_; }
  /// The settings ($E) by name, and the run's description ($B).
  const std::map<std::string, std::string>& settings() const { return settings_; }
  const std::string& run() const { return run_; }
  /// The classes ($C), their descriptions by number, since the last reset.
  const std::map<int, std::string>& classes() const { return classes_; }

 private:
  bool apply(const RmonitorRecord& record);

  std::string pending_;
  std::string error_;
  std::vector<RmonitorRecord> records_;
  std::map<std::string, RmonitorCompetitor> competitors_;
  std::optional<RmonitorRecord> heartbeat_;
  std::map<std::string, std::string> settings_;
  std::string run_;
  std::map<int, std::string> classes_;
  int resets_ = 0;
};

/// What a scoreboard shows that differs from the standings, car by car (race and best-lap
/// positions, laps, best lap and its time, total time, the identifier, and with lastLaps the
/// latest lap of its last passing); empty when nothing does.
std::string differencesFromStandings(const RmonitorScoreboard& board,
                                     const standings::Standings& standings, bool lastLaps);

}  // namespace korvelin::testing
