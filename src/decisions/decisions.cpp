/*
 * Keeps a numbered record of decisions on cars, namely penalties, drivers' names for stints and
 * withdrawals of earlier decisions, and turns it into lines of text and back. readDecisions splits
 * a text into lines and fields and hands each decision to Decisions::add, which checks it against
 * the ones before it and appends it. A withdrawal erases nothing: it sets a flag in withdrawn_,
 * which runs beside all_, and the queries per car pass over the flagged entries. Decisions
 * therefore have to be added in the order of their numbers.
 */
#include "decisions/decisions.hpp"

#include <utility>

namespace korvelin::decisions {
namespace {

// readDecisions' check of the car digit and the messages spell out 8 themselves, so they have to
// change along with this.
constexpr int kCars = 8;
constexpr int kMostSeconds = 86399;
constexpr int kMostLaps = 9999;
constexpr int kMostStint = 999;

namespace word {
// decisionLine writes these words and readDecisions compares against them, so changing one makes
// files already written unreadable.
constexpr std::string_view kPenalty = "penalty";
constexpr std::string_view kDriver = "driver";
constexpr std::string_view kWithdraw = "withdraw";
constexpr std::string_view kStopGo = "stop-go";
constexpr std::string_view kDisqualified = "dsq";
}  // namespace word

// A whole number of 1 to most digits and value, without sign or leading zero.
std::optional<int> wholeNumber(std::string_view text, int most) {
  // Six digits at most keep value at 999999 or below, so the sum cannot overflow an int before it
  // is compared with most. Refusing a leading '0' also refuses zero itself.
  if (text.empty() || text.size() > 6 || text[0] == '0') return std::nullopt;
  int value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  if (value > most) return std::nullopt;
  return value;
}

// Compares shape only: a '0' in kShape stands for any digit, and the colons must match exactly.
bool isTimeOfDay(std::string_view text) {
  static constexpr std::string_view kShape = "00:00:00";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != kShape[i]) return false;
  }
  return true;
}

// The next blank-separated field of rest, taken off its front.
std::string_view nextField(std::string_view& rest) {
  // Without a blank the whole of rest is the field and rest becomes empty. Two blanks in a row
  // give an empty field, which the checks in readDecisions refuse.
  const std::size_t end = rest.find(' ');
  const std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return field;
}

// Returns false so that a check can set the message and leave in one statement; error must not be
// null.
bool fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

}  // namespace

// Fills only the amount that belongs to the kind and leaves the other at 0: "+30" gives 30 seconds
// and 0 laps, "-2" gives 0 seconds and 2 laps. "+0" and "+030" are refused by wholeNumber.
std::optional<Penalty> readPenalty(std::string_view text) {
  if (text == word::kStopGo) return Penalty{Kind::kStopGo, 0, 0};
  if (text == word::kDisqualified) return Penalty{Kind::kDisqualification, 0, 0};
  if (text.size() < 2) return std::nullopt;
  if (text[0] == '+') {
    if (const auto seconds = wholeNumber(text.substr(1), kMostSeconds)) {
      return Penalty{Kind::kTimePenalty, *seconds, 0};
    }
  } else if (text[0] == '-') {
    if (const auto laps = wholeNumber(text.substr(1), kMostLaps)) {
      return Penalty{Kind::kLapPenalty, 0, *laps};
    }
  }
  return std::nullopt;
}

// The reverse of readPenalty for the four kinds of penalty; a driver or a withdrawal has no such
// word and gives an empty string.
std::string penaltyWord(const Decision& decision) {
  switch (decision.kind) {
    case Kind::kTimePenalty:
      return "+" + std::to_string(decision.seconds);
    case Kind::kLapPenalty:
      return "-" + std::to_string(decision.laps);
    case Kind::kStopGo:
      return std::string(word::kStopGo);
    case Kind::kDisqualification:
      return std::string(word::kDisqualified);
    case Kind::kDriver:
    case Kind::kWithdrawal:
      break;
  }
  return {};
}

bool isDecisionText(std::string_view text) {
  if (text.size() > kMostTextBytes) return false;
  for (const char ch : text) {
    // As unsigned, the bytes of a UTF-8 character are 0x80 or more and pass; as a signed char they
    // would be negative and count as control characters. A line break has to be refused because it
    // would split the decision's line in two.
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F) return false;
  }
  // Blanks at either end would not come back from the file as they went in.
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

// Numbers start at 1 and the flags at index 0; a number outside the record counts as not
// withdrawn.
bool Decisions::withdrawn(int number) const {
  return number >= 1 && number <= static_cast<int>(withdrawn_.size()) &&
         withdrawn_[static_cast<std::size_t>(number - 1)];
}

bool Decisions::inForce(const Decision& decision) const {
  return decision.kind != Kind::kWithdrawal && !withdrawn(decision.number);
}

// Checks everything before it changes anything, so a refused decision leaves the record as it was.
bool Decisions::add(Decision decision, std::string* error) {
  if (decision.number != nextNumber()) {
    return fail(error, "decision " + std::to_string(decision.number) + " is not the next one (" +
                           std::to_string(nextNumber()) + ")");
  }
  if (!decision.timeOfDay.empty() && !isTimeOfDay(decision.timeOfDay)) {
    return fail(error, "the time of day is HH:MM:SS");
  }
  if (!isDecisionText(decision.text)) {
    return fail(error, "the text is at most " + std::to_string(kMostTextBytes) +
                           " bytes of one line, without blanks at its ends");
  }
  if (decision.kind == Kind::kWithdrawal) {
    const int target = decision.withdraws;
    if (target < 1 || target >= decision.number) {
      return fail(error, "there is no decision " + std::to_string(target) + " to withdraw");
    }
    // Decision n stands at index n - 1 because the numbers run without a gap, and target is below
    // the next number, so the index is in range.
    const Decision& taken = all_[static_cast<std::size_t>(target - 1)];
    if (taken.kind == Kind::kWithdrawal) {
      return fail(error, "decision " + std::to_string(target) +
                             " is itself a withdrawal: give the decision again instead");
    }
    if (withdrawn(target)) {
      return fail(error, "decision " + std::to_string(target) + " is withdrawn already");
    }
  } else {
    if (decision.car < 1 || decision.car > kCars) {
      return fail(error, "car " + std::to_string(decision.car) +
                             " does not exist (the cars are 1 to 8)");
    }
    if (decision.kind == Kind::kDriver) {
      if (decision.stint < 1 || decision.stint > kMostStint) {
        return fail(error, "the stint is 1 to " + std::to_string(kMostStint));
      }
      if (decision.text.empty()) return fail(error, "the driver's name is empty");
    }
    if (decision.kind == Kind::kTimePenalty &&
        (decision.seconds < 1 || decision.seconds > kMostSeconds)) {
      return fail(error, "a time penalty is 1 to " + std::to_string(kMostSeconds) + " seconds");
    }
    if (decision.kind == Kind::kLapPenalty && (decision.laps < 1 || decision.laps > kMostLaps)) {
      return fail(error, "a lap penalty is 1 to " + std::to_string(kMostLaps) + " laps");
    }
  }
  if (decision.kind == Kind::kWithdrawal) {
    withdrawn_[static_cast<std::size_t>(decision.withdraws - 1)] = true;
  }
  // Both lists grow together, which keeps each flag at the index of its decision.
  all_.push_back(std::move(decision));
  withdrawn_.push_back(false);
  return true;
}

// The pointers lead into all_, so they should not be kept across an add, which may move the
// decisions.
std::vector<const Decision*> Decisions::penaltiesOf(int car) const {
  std::vector<const Decision*> penalties;
  for (const Decision& d : all_) {
    if (d.car == car && d.kind != Kind::kDriver && inForce(d)) penalties.push_back(&d);
  }
  return penalties;
}

// Sums the seconds of all penalties whatever their kind, relying on the others carrying 0: "+30",
// "-2" and "+10" for one car give 40. lapsDeducted relies on the same for laps.
int Decisions::secondsAdded(int car) const {
  int seconds = 0;
  for (const Decision* d : penaltiesOf(car)) seconds += d->seconds;
  return seconds;
}

int Decisions::lapsDeducted(int car) const {
  int laps = 0;
  for (const Decision* d : penaltiesOf(car)) laps += d->laps;
  return laps;
}

bool Decisions::disqualified(int car) const {
  for (const Decision* d : penaltiesOf(car)) {
    if (d->kind == Kind::kDisqualification) return true;
  }
  return false;
}

int Decisions::stopGos(int car) const {
  int count = 0;
  for (const Decision* d : penaltiesOf(car)) count += d->kind == Kind::kStopGo ? 1 : 0;
  return count;
}

// The loop runs on after a match, so the latest decision in force wins. If 3 and 5 both name a
// driver for the same car and stint, 5 holds; once 6 withdraws 5, the name from 3 holds again.
std::optional<std::string> Decisions::driverOf(int car, int stint) const {
  std::optional<std::string> driver;
  for (const Decision& d : all_) {
    if (d.kind == Kind::kDriver && d.car == car && d.stint == stint && inForce(d)) driver = d.text;
  }
  return driver;
}

// Only a lower-case ".txt" at the end is taken off; any other name keeps its ending and gets
// kDecisionsEnding after it.
std::string decisionsPath(std::string_view journalPath) {
  constexpr std::string_view kText = ".txt";
  if (journalPath.ends_with(kText)) journalPath.remove_suffix(kText.size());
  return std::string(journalPath) + std::string(kDecisionsEnding);
}

std::string headerLine() {
  return std::string(kFormatName) + " " + std::to_string(kFormatVersion) + "\n";
}

std::string decisionLine(const Decision& d) {
  // The reader requires a time, so an empty one is written as zeros and comes back as "00:00:00".
  // A full line reads, for example, "7 14:05:00 penalty 3 +30 contact".
  std::string line = std::to_string(d.number) + " " + (d.timeOfDay.empty() ? "00:00:00" : d.timeOfDay) + " ";
  switch (d.kind) {
    case Kind::kDriver:
      line += std::string(word::kDriver) + " " + std::to_string(d.car) + " " +
              std::to_string(d.stint);
      break;
    case Kind::kWithdrawal:
      line += std::string(word::kWithdraw) + " " + std::to_string(d.withdraws);
      break;
    default:
      line += std::string(word::kPenalty) + " " + std::to_string(d.car) + " " + penaltyWord(d);
      break;
  }
  if (!d.text.empty()) line += " " + d.text;
  return line + "\n";
}

// Collects into a record of its own and hands it over only at the end, so on failure *decisions
// keeps what it held. An empty text succeeds and gives an empty record.
bool readDecisions(std::string_view text, Decisions* decisions, DecisionsError* error) {
  Decisions read;
  int lineNumber = 0;
  bool headerRead = false;
  std::size_t at = 0;
  auto bad = [&](std::string message) {
    *error = {lineNumber, std::move(message)};
    return false;
  };
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    // A line without its end is still being written: it is no decision yet.
    if (end == std::string_view::npos) break;
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Blank lines and comments count too, so the number in an error is the line's place in the
    // text.
    ++lineNumber;
    // A carriage return left on would end up in the last field or in the text, and either would be
    // refused.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (!headerRead) {
      if (!line.starts_with(std::string(kFormatName) + " ")) {
        std::string expected = headerLine();
        expected.pop_back();
        return bad("this is not a decisions file (its first line must be \"" + expected + "\")");
      }
      const auto version = wholeNumber(line.substr(kFormatName.size() + 1), 999);
      if (!version) return bad("the format version is not a number");
      // Lower versions are read by the same rules; only a higher one is refused.
      if (*version > kFormatVersion) {
        return bad("the decisions file has format version " + std::to_string(*version) +
                   ", newer than this program reads (" + std::to_string(kFormatVersion) + ")");
      }
      headerRead = true;
      continue;
    }
    std::string_view rest = line;
    Decision d;
    const auto number = wholeNumber(nextField(rest), 999999);
    if (!number) return bad("a decision starts with its number");
    d.number = *number;
    d.timeOfDay = std::string(nextField(rest));
    if (!isTimeOfDay(d.timeOfDay)) return bad("the decision's time of day is not HH:MM:SS");
    const std::string_view kind = nextField(rest);
    if (kind == word::kPenalty || kind == word::kDriver) {
      const std::string_view car = nextField(rest);
      if (car.size() != 1 || car[0] < '1' || car[0] > '8') {
        return bad("car \"" + std::string(car.substr(0, 10)) + "\" does not exist (the cars are 1 to 8)");
      }
      d.car = car[0] - '0';
      if (kind == word::kPenalty) {
        const std::string_view given = nextField(rest);
        const auto penalty = readPenalty(given);
        if (!penalty) return bad("the penalty is +SECONDS, -LAPS, stop-go or dsq");
        d.kind = penalty->kind;
        d.seconds = penalty->seconds;
        d.laps = penalty->laps;
      } else {
        d.kind = Kind::kDriver;
        const auto stint = wholeNumber(nextField(rest), kMostStint);
        if (!stint) return bad("the stint is 1 to " + std::to_string(kMostStint));
        d.stint = *stint;
      }
      // The text is whatever remains, inner blanks included. A second blank before it would make
      // it start with one, which add refuses.
      d.text = std::string(rest);
    } else if (kind == word::kWithdraw) {
      d.kind = Kind::kWithdrawal;
      const auto target = wholeNumber(nextField(rest), 999999);
      if (!target || !rest.empty()) return bad("a withdrawal names one decision's number");
      d.withdraws = *target;
    } else {
      return bad("there is no decision \"" + std::string(kind.substr(0, 20)) + "\"");
    }
    std::string why;
    // The rules that span several lines are checked here: a file that goes from decision 1 to 3
    // fails because 2 is next.
    if (!read.add(std::move(d), &why)) return bad(why);
  }
  if (!headerRead && lineNumber > 0 && !read.all().empty()) return bad("no header");
  *decisions = std::move(read);
  return true;
}

}  // namespace korvelin::decisions
