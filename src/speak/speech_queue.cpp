#include "speak/speech_queue.hpp"

#include <algorithm>

namespace korvelin::speak {
namespace {

bool first(Kind kind) {
  return kind == Kind::kWhiteFlag || kind == Kind::kChequered || kind == Kind::kFinish ||
         kind == Kind::kLapsToGo;
}

}  // namespace

void SpeechQueue::push(const Event& event, double now, bool spoken) {
  if (event.kind == Kind::kWithdrawn || event.kind == Kind::kPress) {
    // A withdrawn press is never read; a car that crossed again makes its last press old news.
    std::erase_if(waiting_, [&](const Waiting& w) {
      return w.event.kind == Kind::kPress && w.event.car == event.car &&
             (event.kind == Kind::kPress || w.event.clock == event.clock);
    });
  }
  if (spoken) waiting_.push_back({event, now});
}

std::optional<std::vector<Event>> SpeechQueue::take(double now) {
  std::erase_if(waiting_, [&](const Waiting& w) { return !first(w.event.kind) && now - w.since > maxWait_; });
  if (waiting_.empty()) return std::nullopt;
  std::vector<Event> said;
  // The flags one at a time, before all else; then the finishes waiting, as one phrase.
  for (const Kind kind : {Kind::kChequered, Kind::kWhiteFlag, Kind::kLapsToGo}) {
    const auto flag = std::find_if(waiting_.begin(), waiting_.end(),
                                   [&](const Waiting& w) { return w.event.kind == kind; });
    if (flag != waiting_.end()) {
      said.push_back(flag->event);
      waiting_.erase(flag);
      return said;
    }
  }
  Kind kind = waiting_.front().event.kind;
  if (std::any_of(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.event.kind == Kind::kFinish; })) {
    kind = Kind::kFinish;
  }
  if (kind == Kind::kPress || kind == Kind::kFinish) {
    for (const Waiting& w : waiting_) {
      if (w.event.kind == kind) said.push_back(w.event);
    }
    std::erase_if(waiting_, [&](const Waiting& w) { return w.event.kind == kind; });
    return said;
  }
  said.push_back(waiting_.front().event);
  waiting_.pop_front();
  return said;
}

}  // namespace korvelin::speak
