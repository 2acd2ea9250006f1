#include "run/lap_flags.hpp"

#include <functional>
#include <queue>

namespace korvelin::run {

namespace {

// The median of a growing set of laps, in O(log n) an added lap: the lower half in a heap
// of its largest, the upper half in a heap of its smallest, the lower one never smaller.
class RunningMedian {
 public:
  void add(float seconds) {
    if (lower_.empty() || seconds <= lower_.top()) {
      lower_.push(seconds);
    } else {
      upper_.push(seconds);
    }
    if (lower_.size() > upper_.size() + 1) {
      upper_.push(lower_.top());
      lower_.pop();
    } else if (upper_.size() > lower_.size()) {
      lower_.push(upper_.top());
      upper_.pop();
    }
  }

  float median() const {
    if (lower_.size() > upper_.size()) return lower_.top();
    return (lower_.top() + upper_.top()) / 2;
  }

 private:
  std::priority_queue<float> lower_;
  std::priority_queue<float, std::vector<float>, std::greater<float>> upper_;
};

}  // namespace

std::vector<LapFlag> lapFlags(const Car& car) {
  std::vector<LapFlag> flags;
  flags.reserve(car.laps().size());
  RunningMedian before;
  // The presses that start and end each lap, for the pit marks made between them.
  const std::vector<Press>& presses = car.presses();
  std::size_t end = 0;
  int n = 0;
  for (const Lap& lap : car.laps()) {
    ++n;
    while (!presses[end].completedLap) ++end;
    const Press& from = presses[end - 1];
    // A mark made in the lap, or the car in the pit lane as it began.
    const bool pit = presses[end].pitMarks != from.pitMarks || from.pitMarks % 2 == 1;
    ++end;
    LapFlag flag = LapFlag::kNone;
    if (lap.split) {
      flag = LapFlag::kSplit;
    } else if (lap.spansResume) {
      flag = LapFlag::kResumed;
    } else if (lap.spansStop) {
      flag = LapFlag::kStopped;
    } else if (pit) {
      flag = LapFlag::kPit;
    } else if (n >= kFirstComparedLap) {
      const float median = before.median();
      if (lap.seconds < kShortLapShare * median) {
        flag = LapFlag::kShort;
      } else if (lap.seconds > kLongLapShare * median) {
        flag = LapFlag::kLong;
      }
    }
    flags.push_back(flag);
    before.add(lap.seconds);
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
