// The event file: what a club writes once for its team race or its race day and reuses, in
// TOML. Its title, its session, its units and track length, its rules, its entries and the
// day's programme, read from a text and checked before the program starts; pure but for
// loadEventFile, which reads the file through the FileSystem.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "meeting/programme.hpp"
#include "run/entries.hpp"
#include "run/run.hpp"
#include "system/files.hpp"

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
  /// The day's programme ([[class]], [[run]], [points]), when the file has one: its meeting
  /// named by the key meeting, or else by the title.
  std::optional<meeting::Programme> programme;
  /// Cars 1 to 8 at index 0 to 7 that the run chosen from the day (chooseRun) names without
  /// an entry, in UTF-8; empty for none.
  std::array<std::string, run::kCars> cars;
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

/// Reads the event file at path through files into event; false with the message naming the
/// file, and the line and the key where the text is wrong, in error.
bool loadEventFile(system::FileSystem& files, const std::string& path, EventFile* event,
                   std::string* error);

/// Narrows event to the run of its programme named name: the run's session, the entries of
/// its classes only (by their class, or by their team's name or race number), and the cars
/// its classes name by name on the keys no entry holds, in the order of the run's classes.
/// False with what is wrong in error (the file has no programme, no run of that name, whose
/// runs are then listed, or more cars than keys), event left as it was.
bool chooseRun(EventFile* event, std::string_view name, std::string* error);

/// The identifier an entry takes on the identifier screen: the first kIdentifierLength
/// characters of its team name in code page 437.
std::string identifierOf(const run::Entry& entry);

}  // namespace korvelin::event
