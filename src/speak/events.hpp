// What korvelin-speak can say: the events of a run worth hearing, found by comparing the run
// as the journal left it with the run before, and the operator's choice of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/hundredths.hpp"
#include "run/run.hpp"
#include "standings/classification.hpp"

namespace korvelin::speak {

/// The kinds of announcement, each one of the choices of --speak.
enum class Kind {
  kPress,      ///< A car crossed the line (presses).
  kWithdrawn,  ///< A car's last press was taken back (corrections).
  kSplit,      ///< A car's last lap was split in two (corrections).
  kWhiteFlag,  ///< The leader is on its last lap (flags).
  kLapsToGo,   ///< A lap race's leader has a few laps to go (flags).
  kChequered,  ///< The chequered flag fell (finish).
  kFinish,     ///< A car took the chequered flag (finish).
  kLeader,     ///< Another car leads (leader).
  kPositions,  ///< The order, every few laps of the leader (positions).
};

/// One announcement before it is put in words.
struct Event {
  /// An event of kind, with what it tells of.
  Event(Kind kind = Kind::kPress, int car = 0, float clock = 0, run::Hundredths lap = 0,
        int number = 0, std::vector<int> cars = {})
      : kind(kind), car(car), clock(clock), lap(lap), number(number), cars(std::move(cars)) {}
  Kind kind = Kind::kPress;
  int car = 0;       ///< The car, 1 to 8; 0 for a flag.
  float clock = 0;   ///< The clock value of the press it tells of; 0 for none.
  run::Hundredths lap = 0;  ///< A press's lap time; 0 for the press that starts a car's first lap.
  int number = 0;    ///< Laps to go, or a finishing car's position.
  std::vector<int> cars;  ///< The order, for positions.
  friend bool operator==(const Event&, const Event&) = default;
};

/// Which kinds are spoken.
struct Choice {
  bool presses = true;
  bool positions = false;
  bool leader = false;
  bool flags = true;
  bool finish = true;
  bool corrections = true;
  int positionsEvery = 5;  ///< The leader's laps between two readings of the order.
  /// Whether events of kind are spoken.
  bool speaks(Kind kind) const;
};

/// The choice that a comma list of presses, positions, leader, flags, finish and corrections
/// names, positions:N reading the order every N laps of the leader (1 to 99; 5 without);
/// empty text is the operator's default. None, with *error, for an unknown word.
std::optional<Choice> readChoice(std::string_view text, std::string* error);

/// Finds what changed in a run from one look at it to the next.
class Announcer {
 public:
  /// positionsEvery: the leader's laps between two readings of the order.
  explicit Announcer(int positionsEvery = 5) : positionsEvery_(positionsEvery) {}
  /// The events from the run last given to run, oldest first. The first run given is taken as
  /// it stands, saying nothing: a speaker started in the middle of a race does not read its past.
  std::vector<Event> next(const run::RunModel& run);

 private:
  int positionsEvery_;
  bool primed_ = false;
  run::RunModel last_;
  standings::Flag flag_ = standings::Flag::kNone;
  int leader_ = 0;
  int leaderLaps_ = 0;
  std::vector<bool> finished_ = std::vector<bool>(run::kCars, false);
};

}  // namespace korvelin::speak
