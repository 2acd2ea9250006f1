// The event file: what a club writes once for its team race and reuses, in TOML. Its title,
// its session, its units and track length, its rules and its entries, read from a text and
// checked before the program starts; pure, the file itself is read by the caller.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "run/entries.hpp"
#include "run/run.hpp"

namespace korvelin::event {

/// The longest event file read: a few kilobytes are a full grid.
inline constexpr std::size_t kMaxEventBytes = std::size_t{1} << 20;

/// The most drivers one car's entry may name.
inline constexpr std::size_t kMostDrivers = 16;

/// What an event file sets; what it leaves out is none (the rules and entries: empty).
struct EventFile {
  std::optional<std::string> title;      ///< UTF-8.
  std::optional<run::Session> session;   ///< As --race gives it.
  std::optional<run::Units> units;
  std::optional<float> trackLength;      ///< In the units' kilometres or miles, above 0.
  run::RaceRules rules;
  std::array<run::Entry, run::kCars> entries;  ///< Cars 1 to 8 at index 0 to 7.
};

/// Where an event file is wrong.
struct EventError {
  int line = 0;         ///< 1 for the first line; 0 when no line is to blame.
  std::string key;      ///< The key as written there ("entry.car"); empty for a syntax error.
  std::string message;  ///< What is wrong.
};

/// Reads an event file's text into event; false with the first fault in error, event left as
/// it was.
bool readEventFile(std::string_view text, EventFile* event, EventError* error);

/// The identifier an entry takes on the identifier screen: the first kIdentifierLength
/// characters of its team name in code page 437.
std::string identifierOf(const run::Entry& entry);

}  // namespace korvelin::event
