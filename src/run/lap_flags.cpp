#include "run/lap_flags.hpp"

namespace korvelin::run {

LapFlag LapMarker::next(const Lap& lap, bool pit) {
  ++laps_;
  LapFlag flag = LapFlag::kNone;
  if (lap.split) {
    flag = LapFlag::kSplit;
  } else if (lap.spansResume) {
    flag = LapFlag::kResumed;
  } else if (lap.spansStop) {
    flag = LapFlag::kStopped;
  } else if (pit) {
    flag = LapFlag::kPit;
  } else if (laps_ >= kFirstComparedLap) {
    const float median =
        lower_.size() > upper_.size() ? lower_.top() : (lower_.top() + upper_.top()) / 2;
    if (lap.seconds < kShortLapShare * median) {
      flag = LapFlag::kShort;
    } else if (lap.seconds > kLongLapShare * median) {
      flag = LapFlag::kLong;
    }
  }
  // Every lap counts in the medians of the laps after it, marked or not.
  if (lower_.empty() || lap.seconds <= lower_.top()) {
    lower_.push(lap.seconds);
  } else {
    upper_.push(lap.seconds);
  }
  if (lower_.size() > upper_.size() + 1) {
    upper_.push(lower_.top());
    lower_.pop();
  } else if (upper_.size() > lower_.size()) {
    lower_.push(upper_.top());
    upper_.pop();
  }
  return flag;
}

std::vector<LapFlag> lapFlags(const Car& car) {
  std::vector<LapFlag> flags;
  flags.reserve(car.laps().size());
  LapMarker marker;
  // The presses that start and end each lap, for the pit marks made between them.
  const std::vector<Press>& presses = car.presses();
  std::size_t end = 0;
  for (const Lap& lap : car.laps()) {
    while (!presses[end].completedLap) ++end;
    const Press& from = presses[end - 1];
    // A mark made in the lap, or the car in the pit lane as it began.
    const bool pit = presses[end].pitMarks != from.pitMarks || from.pitMarks % 2 == 1;
    ++end;
    flags.push_back(marker.next(lap, pit));
  }
  return flags;
}

std::string_view lapFlagWord(LapFlag flag) {
  switch (flag) {
    case LapFlag::kNone:
      return "";
    case LapFlag::kShort:
      return "short";
    case LapFlag::kLong:
      return "long";
    case LapFlag::kResumed:
      return "resumed";
    case LapFlag::kSplit:
      return "split";
    case LapFlag::kStopped:
      return "stopped";
    case LapFlag::kPit:
      return "pit";
  }
  return "";
}

}  // namespace korvelin::run
