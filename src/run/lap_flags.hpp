// Suspect laps: the laps of a car that an operator should look at again before trusting a
// result. The program only marks them; it never removes or changes a lap for its mark.
#pragma once

#include <functional>
#include <queue>
#include <string_view>
#include <vector>

#include "run/run.hpp"

namespace korvelin::run {

/// Why a lap is marked. A lap has at most one mark; when several reasons hold, the first of
/// split, resumed, stopped, pit, short and long in this order is the one it gets. A pit lap
/// is no suspect: it was timed, and is long because the car stopped.
enum class LapFlag {
  kNone,
  kShort,    ///< Under kShortLapShare of the median of the car's laps before it.
  kLong,     ///< Over kLongLapShare of that median.
  kResumed,  ///< The run was resumed while the lap ran: it holds an outage of the program.
  kSplit,    ///< One half of a lap split by the operator: an estimate, not a timed lap.
  kStopped,  ///< The run's finish was taken back while the lap ran: it holds the stop.
  kPit,      ///< The car was in the pit lane during the lap (entered, left or stood there).
};

/// A lap shorter than this share of the car's median is short, a lap longer than the other
/// is long.
inline constexpr float kShortLapShare = 0.6f;
inline constexpr float kLongLapShare = 1.6f;
/// The first lap that is compared with the median: it has three laps before it.
inline constexpr int kFirstComparedLap = 4;

/// The mark of each of car's completed laps, lap 1 first. Lap n from kFirstComparedLap on is
/// compared with the median of laps 1 to n-1 (the mean of the two middle ones of an even
/// number): the lap itself is left out, so one stray lap is not measured against itself, and
/// a lap keeps its mark however many laps come after it. Single precision throughout, as
/// the laps are. Every lap counts in the medians, marked ones too. O(n log n).
std::vector<LapFlag> lapFlags(const Car& car);

/// The marks of a car's laps given one at a time, the first first, each exactly as lapFlags
/// marks it, in O(log n) a lap: for views that follow a run as it grows.
class LapMarker {
 public:
  /// The mark of lap, the lap after those given before; pit when the car was in the pit lane
  /// during it.
  LapFlag next(const Lap& lap, bool pit = false);

 private:
  // The median of the laps given so far: the lower half in a heap of its largest, the upper
  // half in a heap of its smallest, the lower one never smaller.
  std::priority_queue<float> lower_;
  std::priority_queue<float, std::vector<float>, std::greater<float>> upper_;
  int laps_ = 0;
};

/// The mark's word in the CSV and on the live page: "short", "long", "resumed", "split",
/// "stopped", "pit", or empty for none.
std::string_view lapFlagWord(LapFlag flag);

}  // namespace korvelin::run
