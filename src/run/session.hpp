// The length of a race as the operator types it on the command line and as the program shows
// it: a time (20min, 1h30min, 90s) or a number of laps (15laps).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "run/run.hpp"

namespace korvelin::run {

/// The longest timed race, in seconds: 48 hours. The run counts its time since F9 on past a
/// day, though the clock starts again at midnight.
inline constexpr int kLongestRaceSeconds = 48 * 3600;
/// The most laps a race can have.
inline constexpr int kMostRaceLaps = 9999;

/// The race that text names, or none when it names none.
///
/// A time is one or more whole numbers each followed by its unit, the hours first, each unit
/// at most once: `h` for hours, `min` or `m` for minutes, `s` for seconds (`20min`, `1h30min`,
/// `90s`, `1h5m30s`), from 1 second to kLongestRaceSeconds. A number of laps is a whole number
/// followed by `laps` or `lap` (`15laps`, `1lap`), from 1 to kMostRaceLaps. Letters may be
/// capitals; nothing else may stand in the text, no blank and no sign.
std::optional<Session> readRaceLength(std::string_view text);

/// The race's length as readRaceLength reads it, in its shortest form (`1h30min`, `15laps`);
/// "practice" for a practice session.
std::string raceLengthText(const Session& session);

}  // namespace korvelin::run
