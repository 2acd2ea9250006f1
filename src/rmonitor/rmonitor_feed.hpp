// The RMonitor feed of a run: what a scoreboard or a results app that listens to the feed
// must be sent, worked out from the run model and its standings. Pure: the caller sends the
// text to its clients.
//
// Every car with a press or an identifier is a competitor, its car number both its
// registration number and its number, its identifier (UTF-8, padding dropped) its last name,
// in the one class "All"; with more than one class on track, in its entry's class, the classes
// numbered in the standings' order (and "Other" after them for a car of none). Race positions
// ($G) follow the race order and practice positions ($H) the best laps, whatever the session;
// cars never pressed come after the others.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "run/run.hpp"
#include "standings/standings.hpp"

namespace korvelin::rmonitor {

/// What the feed says of a run beside the run itself.
struct RunFacts {
  std::string journal;  ///< Which run it is: another journal is another run.
  std::string date;     ///< Its date, YYYY-MM-DD; may be empty.
  float clock = 0;      ///< The time of day now.
  std::string title;    ///< The event, class or heat (--title); may be empty.
};

class Feed {
 public:
  /// Takes the run as it now stands and returns the records its change since the call before
  /// makes: for a new run (another journal, or another F9) the reset ($I) and the whole
  /// refresh; otherwise a passing ($J) for every new crossing, in the order they happened,
  /// and the competitor, race and practice records of every car whose figures changed.
  std::string update(const run::RunModel& run, const RunFacts& facts) {
    return update(run, standings::computeStandings(run), facts);
  }
  /// The same with the run's standings, when the caller has already worked them out.
  std::string update(const run::RunModel& run, standings::Standings standings,
                     const RunFacts& facts);

  /// The whole state, sent every 30 seconds: the run ($B), the classes ($C), the track's length
  /// ($E), each competitor ($A and $COMP), the race and practice positions ($G, $H).
  std::string refresh() const;

  /// What a client that has just connected is sent: the refresh and, while a session is on,
  /// the heartbeat at clock.
  std::string greeting(float clock) const { return refresh() + heartbeat(clock); }

  /// The heartbeat ($F) at clock; empty while no session is on (before the first F9).
  std::string heartbeat(float clock) const;

  /// The standings of the latest update.
  const standings::Standings& standings() const { return standings_; }

 private:
  // One car's records as last sent.
  struct CarRecords {
    std::string competitor, extended, race, practice;
    std::vector<float> crossings;  // The clock values of its presses that count.
  };

  std::string runRecords() const;

  standings::Standings standings_;
  RunFacts facts_;
  bool known_ = false;
  bool started_ = false;
  float startClock_ = 0;
  std::string sessionText_;
  std::vector<std::string> classes_ = {"All"};  // The classes' descriptions, numbered from 1.
  std::array<CarRecords, run::kCars> cars_;
};

}  // namespace korvelin::rmonitor
