// The words korvelin-speak says, in one table per language, so that a language is added by
// adding a table: numbers, lap times to the tenth and every announcement's phrase.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "run/run.hpp"
#include "speak/events.hpp"

namespace korvelin::speak {

/// One language's words.
struct Phrases {
  std::array<const char*, 20> units;   ///< zero to nineteen
  std::array<const char*, 10> tens;    ///< tens from twenty; [0] and [1] unused
  const char* tensJoin;      ///< between tens and units: "-" in "fifty-eight"
  const char* hundred;       ///< "hundred"
  const char* leadingZero;   ///< the seconds under ten of a lap over a minute: "oh"
  const char* car;           ///< before a car's number: "car"
  const char* cars;          ///< before several: "cars"
  const char* withdrawn;     ///< after "car three: "
  const char* split;         ///< after "car three: "
  const char* whiteFlag;
  const char* lapsToGo;      ///< after the number
  const char* chequered;     ///< the flag; the winner's name follows "wins"
  const char* wins;
  const char* finishes;      ///< after a car: "finishes"; the position follows
  const char* leads;
  const char* positions;     ///< before the order, after the laps: "after ten laps: "
  const char* afterLaps;
  const char* laps;
  std::array<const char*, 9> ordinals;  ///< "first" to "eighth" at [1] to [8]
};

/// The English table.
const Phrases& english();

/// number (0 to 999) in words.
std::string numberWords(const Phrases& words, int number);
/// A lap time to the tenth, as a timekeeper says it: "fifty-eight two", "one oh four seven".
std::string lapWords(const Phrases& words, run::Hundredths lap);
/// How car is called: the team's name when set up with one, "car three" otherwise.
std::string carWords(const Phrases& words, const run::SetUp& setUp, int car);
/// The phrase of events said together: one event, or a burst of presses (or finishes) merged
/// into one phrase.
std::string say(const Phrases& words, const run::SetUp& setUp, const std::vector<Event>& events);

}  // namespace korvelin::speak
