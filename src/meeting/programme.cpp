/*
 * Answers questions about a race day by name or race number and keeps no state of its own. Class
 * membership rests on raceNumber, which reads the competitor's number once before the class's list
 * and then its range are tried. Lookups by name return the first match, and their pointers lead
 * into the programme's own vectors, so they hold only while those vectors are unchanged.
 */
#include "meeting/programme.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

namespace korvelin::meeting {

bool RaceClass::takes(std::string_view competitor) const {
  const std::optional<int> number = raceNumber(competitor);
  for (const std::string& car : cars) {
    if (car == competitor) return true;
    // A car named by its number alone is the competitor of that race number.
    if (number && !car.empty() &&
        std::all_of(car.begin(), car.end(), [](unsigned char c) { return std::isdigit(c); }) &&
        raceNumber(car) == number) {
      return true;
    }
  }
  // Each test guards the next, so neither optional is read while empty. A class with no list and
  // no range gets false here; takesTheRest tells that case apart.
  return numbers && number && *number >= numbers->first && *number <= numbers->last;
}

int PointsTable::pointsFor(int classPosition) const {
  // Position 0, a round without a place, scores nothing, and so does position 5 in a table of
  // four.
  if (classPosition < 1 || classPosition > static_cast<int>(points.size())) return 0;
  return points[static_cast<std::size_t>(classPosition - 1)];
}

const RaceClass* Programme::raceClass(std::string_view name) const {
  for (const RaceClass& c : classes) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

const ProgrammeRun* Programme::run(std::string_view name) const {
  const int index = runIndex(name);
  return index < 0 ? nullptr : &runs[static_cast<std::size_t>(index)];
}

int Programme::runIndex(std::string_view name) const {
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool scoresPoints(RunKind kind) { return kind == RunKind::kHeat || kind == RunKind::kFinal; }

std::string_view runKindText(RunKind kind) {
  switch (kind) {
    case RunKind::kPractice:
      return "practice";
    case RunKind::kQualifying:
      return "qualifying";
    case RunKind::kHeat:
      return "heat";
    case RunKind::kFinal:
      return "final";
  }
  return "";
}

std::optional<int> raceNumber(std::string_view competitor) {
  std::size_t i = 0;
  while (i < competitor.size() && !std::isdigit(static_cast<unsigned char>(competitor[i]))) ++i;
  if (i == competitor.size()) return std::nullopt;
  long number = 0;
  for (; i < competitor.size() && std::isdigit(static_cast<unsigned char>(competitor[i])); ++i) {
    // A number too long for a race number is none.
    number = number * 10 + (competitor[i] - '0');
    // Tested after each digit, so the largest number returned is 214748364, which fits an int.
    if (number > std::numeric_limits<int>::max() / 10) return std::nullopt;
  }
  return static_cast<int>(number);
}

}  // namespace korvelin::meeting
