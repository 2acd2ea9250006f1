// The announcements waiting for the voice: never late, never wrong. A press waiting when its
// car crosses again, or waiting longer than the queue's limit, is dropped; a withdrawn press
// is never read; a flag and a finish go before anything else; the presses that wait together
// are said as one phrase.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "speak/events.hpp"

namespace korvelin::speak {

class SpeechQueue {
 public:
  /// maxWait: the seconds an announcement other than a flag or a finish may wait.
  explicit SpeechQueue(double maxWait = 3.0) : maxWait_(maxWait) {}

  /// Adds event, made at now (seconds on any steady clock); when spoken is false it is not
  /// said, but still drops what it makes wrong: a withdrawal takes its press out, a press
  /// drops the same car's older one.
  void push(const Event& event, double now, bool spoken = true);
  /// What to say next at now, the stale left out; none when nothing waits.
  std::optional<std::vector<Event>> take(double now);
  /// Whether nothing waits.
  bool empty() const { return waiting_.empty(); }

 private:
  struct Waiting {
    Event event;
    double since = 0;
  };
  double maxWait_;
  std::deque<Waiting> waiting_;
};

}  // namespace korvelin::speak
