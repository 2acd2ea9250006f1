#include "run/session.hpp"

#include <array>
#include <cctype>

namespace korvelin::run {
namespace {

// A unit after a number: its letters and its seconds; laps have none.
struct Unit {
  std::string_view letters;
  int seconds;
};

// Longer names first, so that "min" is not read as "m" followed by "in".
constexpr std::array<Unit, 6> kUnits = {{
    {"laps", 0}, {"lap", 0}, {"min", 60}, {"h", 3600}, {"m", 60}, {"s", 1}}};

bool startsWithIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<Session> readRaceLength(std::string_view text) {
  // Each number has at most this many digits, so that no sum can overflow.
  constexpr std::size_t kMostDigits = 6;
  long totalSeconds = 0;
  int lastUnitSeconds = 0;  // Of the unit before, so that each comes after a larger one.
  bool any = false;
  while (!text.empty()) {
    std::size_t digits = 0;
    long number = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
      if (digits == kMostDigits) return std::nullopt;
      number = number * 10 + (text[digits] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
    const Unit* unit = nullptr;
    for (const Unit& candidate : kUnits) {
      if (startsWithIgnoringCase(text, candidate.letters)) {
        unit = &candidate;
        break;
      }
    }
    if (unit == nullptr) return std::nullopt;
    text.remove_prefix(unit->letters.size());
    if (unit->seconds == 0) {
      // Laps stand alone.
      if (any || !text.empty() || number < 1 || number > kMostRaceLaps) return std::nullopt;
      return Session{SessionKind::kLapRace, 0, static_cast<int>(number)};
    }
    if (any && unit->seconds >= lastUnitSeconds) return std::nullopt;
    lastUnitSeconds = unit->seconds;
    totalSeconds += number * unit->seconds;
    any = true;
  }
  if (!any || totalSeconds < 1 || totalSeconds > kLongestRaceSeconds) return std::nullopt;
  return Session{SessionKind::kTimedRace, static_cast<int>(totalSeconds), 0};
}

std::string raceLengthText(const Session& session) {
  switch (session.kind) {
    case SessionKind::kLapRace:
      return std::to_string(session.laps) + (session.laps == 1 ? "lap" : "laps");
    case SessionKind::kTimedRace: {
      std::string text;
      const int hours = session.seconds / 3600;
      const int minutes = session.seconds / 60 % 60;
      const int seconds = session.seconds % 60;
      if (hours > 0) text += std::to_string(hours) + "h";
      if (minutes > 0) text += std::to_string(minutes) + "min";
      if (seconds > 0 || text.empty()) text += std::to_string(seconds) + "s";
      return text;
    }
    case SessionKind::kPractice:
      break;
  }
  return "practice";
}

}  // namespace korvelin::run
