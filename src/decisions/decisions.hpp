// Race control's decisions on a run: penalties, corrections of who drove, and decisions taken
// back, numbered as they were made. A small typed model of its own, pure, with the text of
// the decisions file that race control's commands append to beside the run's journal:
//
//   korvelin-decisions 1
//   1 10:32:05 penalty 3 +10 Unsafe release
//   2 10:40:00 penalty 5 -1 Short cut at the hairpin
//   3 10:41:00 penalty 2 stop-go
//   4 10:42:00 penalty 4 dsq Dangerous driving
//   5 10:50:00 driver 3 2 Chloé Martin
//   6 10:51:00 withdraw 2
//
// Each line is the decision's number (1 for the first, each the next), the time of day it
// was made (for a person reading it), its word, its fields, and a text to the end of the line
// (a penalty's reason, a driver's name) in UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::decisions {

/// The first line of every decisions file; the number is the format's version.
inline constexpr std::string_view kFormatName = "korvelin-decisions";
/// The version this program writes and the newest it reads.
inline constexpr int kFormatVersion = 1;
/// The longest decisions file read.
inline constexpr std::size_t kMaxDecisionsBytes = std::size_t{4} << 20;
/// The longest text a decision holds (a reason, a name), in bytes.
inline constexpr std::size_t kMostTextBytes = 200;

/// What a decision is.
enum class Kind {
  kTimePenalty,       ///< Seconds added to the car's race time.
  kLapPenalty,        ///< Laps taken off the car's laps.
  kStopGo,            ///< A stop-and-go the car is to serve in the pit lane.
  kDisqualification,  ///< The car is out of the classification.
  kDriver,            ///< Who drove a stint of the car.
  kWithdrawal,        ///< An earlier decision taken back.
};

/// A penalty as race control gives it: +SECONDS, -LAPS, stop-go or dsq.
struct Penalty {
  Kind kind = Kind::kTimePenalty;
  int seconds = 0;  ///< A time penalty's seconds, 1 to 86399.
  int laps = 0;     ///< A lap penalty's laps, 1 to 9999.
};

/// One decision of race control.
struct Decision {
  int number = 0;         ///< 1 for the first; each the next.
  std::string timeOfDay;  ///< HH:MM:SS when it was made.
  Kind kind = Kind::kTimePenalty;
  int car = 0;            ///< 1 to 8; 0 for a withdrawal.
  int seconds = 0;        ///< A time penalty's seconds.
  int laps = 0;           ///< A lap penalty's laps.
  int stint = 0;          ///< The stint a driver decision names, 1 for the first.
  int withdraws = 0;      ///< The number of the decision a withdrawal takes back.
  std::string text;       ///< A penalty's reason (may be empty) or the driver's name; UTF-8.

  friend bool operator==(const Decision&, const Decision&) = default;
};

/// The penalty that word names (+10, -1, stop-go, dsq), if it names one.
std::optional<Penalty> readPenalty(std::string_view word);

/// A penalty's word as race control typed it: +10, -1, stop-go, dsq; empty for other kinds.
std::string penaltyWord(const Decision& decision);

/// Whether text may stand in a decision: at most kMostTextBytes, no control character.
bool isDecisionText(std::string_view text);

/// The decisions of one run, in the order they were made.
class Decisions {
 public:
  /// Every decision, the first first; decision n at index n - 1.
  const std::vector<Decision>& all() const { return all_; }
  /// The number the next decision takes.
  int nextNumber() const { return static_cast<int>(all_.size()) + 1; }
  /// Whether decision number has been taken back.
  bool withdrawn(int number) const;
  /// Whether a decision is in force: made, not a withdrawal, not taken back.
  bool inForce(const Decision& decision) const;

  /// Adds the next decision; false with why it cannot stand in error (a wrong number, car or
  /// field, or a withdrawal of what is no decision in force), the decisions left as they were.
  bool add(Decision decision, std::string* error);

  /// The penalties in force on car, in the order they were given.
  std::vector<const Decision*> penaltiesOf(int car) const;
  /// The seconds added to car's race time by the penalties in force.
  int secondsAdded(int car) const;
  /// The laps taken off car's laps by the penalties in force.
  int lapsDeducted(int car) const;
  /// Whether a disqualification of car is in force.
  bool disqualified(int car) const;
  /// The stop-and-go penalties in force on car.
  int stopGos(int car) const;
  /// The driver race control named for car's stint (the latest decision in force), if any.
  std::optional<std::string> driverOf(int car, int stint) const;

 private:
  std::vector<Decision> all_;
  std::vector<bool> withdrawn_;
};

/// Where a decisions file is wrong.
struct DecisionsError {
  int line = 0;  ///< 1 for the first.
  std::string message;
};

/// How the name of every decisions file ends.
inline constexpr std::string_view kDecisionsEnding = ".decisions.txt";

/// The decisions file beside the journal at journalPath: its name without ".txt", then
/// kDecisionsEnding.
std::string decisionsPath(std::string_view journalPath);

/// The first line, with its line end.
std::string headerLine();

/// The line of a decision, with its line end.
std::string decisionLine(const Decision& decision);

/// Reads a decisions file into decisions. A last line without its end is one still being
/// written and is left out; empty lines and "#" notes are skipped; an empty text is no
/// decision. False with the first bad line in error, decisions left as they were.
bool readDecisions(std::string_view text, Decisions* decisions, DecisionsError* error);

}  // namespace korvelin::decisions
