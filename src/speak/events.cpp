#include "speak/events.hpp"

#include <algorithm>

namespace korvelin::speak {

bool Choice::speaks(Kind kind) const {
  switch (kind) {
    case Kind::kPress: return presses;
    case Kind::kWithdrawn:
    case Kind::kSplit: return corrections;
    case Kind::kWhiteFlag:
    case Kind::kLapsToGo: return flags;
    case Kind::kChequered:
    case Kind::kFinish: return finish;
    case Kind::kLeader: return leader;
    case Kind::kPositions: return positions;
  }
  return false;
}

std::optional<Choice> readChoice(std::string_view text, std::string* error) {
  if (text.empty()) return Choice{};
  Choice choice{false, false, false, false, false, false};
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view word = text.substr(0, comma);
    if (word == "presses") choice.presses = true;
    else if (word == "positions") choice.positions = true;
    else if (word == "leader") choice.leader = true;
    else if (word == "flags") choice.flags = true;
    else if (word == "finish") choice.finish = true;
    else if (word == "corrections") choice.corrections = true;
    else {
      *error = "--speak takes presses, positions, leader, flags, finish and corrections, not '" +
               std::string(word) + "'";
      return std::nullopt;
    }
    if (comma == std::string_view::npos) return choice;
    text.remove_prefix(comma + 1);
  }
}

namespace {

// The hundredths of the lap that press index of car ended; 0 when it ended none.
run::Hundredths lapOfPress(const run::Car& car, std::size_t index) {
  const auto& presses = car.presses();
  if (!presses[index].completedLap) return 0;
  const auto lap = static_cast<int>(std::count_if(presses.begin(), presses.begin() + static_cast<long>(index) + 1,
                                                  [](const run::Press& p) { return p.completedLap; }));
  if (lap < 1 || lap > car.lapCount()) return 0;
  return run::clockHundredths(car.lap(lap).seconds);
}

}  // namespace

std::vector<Event> Announcer::next(const run::RunModel& run) {
  std::vector<Event> events;
  const bool sameRun = last_.started() && run.started() && last_.startClock() == run.startClock();
  const standings::Classification now = standings::classify(run);
  float latest = run.startClock();
  for (int c = 1; c <= run::kCars; ++c) {
    const auto& presses = run.car(c).presses();
    if (!presses.empty()) latest = std::max(latest, presses.back().clock);
  }
  const standings::SessionClock clock = standings::sessionClock(now, latest);
  const standings::CarResult* leading = now.order.empty() ? nullptr : &now.order.front();
  const int leader = leading != nullptr && leading->laps > 0 ? leading->car : 0;
  const int leaderLaps = leading != nullptr ? leading->laps : 0;

  if (primed_) {
    std::vector<Event> presses;
    for (int c = 1; c <= run::kCars; ++c) {
      const run::Car& car = run.car(c);
      const auto& after = car.presses();
      static const std::vector<run::Press> kNone;
      const auto& before = sameRun ? last_.car(c).presses() : kNone;
      if (after.size() == before.size() + 1 && !before.empty() &&
          after.back().clock == before.back().clock && car.lapCount() == last_.car(c).lapCount() + 1) {
        events.push_back({Kind::kSplit, c, after.back().clock});
        continue;
      }
      std::size_t same = 0;
      while (same < before.size() && same < after.size() && before[same].clock == after[same].clock) ++same;
      for (std::size_t i = before.size(); i > same; --i) {
        events.push_back({Kind::kWithdrawn, c, before[i - 1].clock});
      }
      for (std::size_t i = same; i < after.size(); ++i) {
        presses.push_back({Kind::kPress, c, after[i].clock, lapOfPress(car, i)});
      }
    }
    // Presses in the order they were made, wherever their car's number puts them.
    std::stable_sort(presses.begin(), presses.end(),
                     [](const Event& a, const Event& b) { return a.clock < b.clock; });
    events.insert(events.end(), presses.begin(), presses.end());
    if (clock.flag != flag_) {
      if (clock.flag == standings::Flag::kWhite) events.push_back({Kind::kWhiteFlag});
      if (clock.flag == standings::Flag::kChequered) events.push_back({Kind::kChequered, now.winner});
    }
    if (leaderLaps > leaderLaps_ && clock.lapsToGo && *clock.lapsToGo > 1 && *clock.lapsToGo <= 5 &&
        clock.flag == standings::Flag::kGreen) {
      events.push_back({Kind::kLapsToGo, 0, 0, 0, *clock.lapsToGo});
    }
    for (std::size_t i = 0; i < now.order.size(); ++i) {
      const standings::CarResult& result = now.order[i];
      if (result.finished && !finished_[static_cast<std::size_t>(result.car - 1)]) {
        events.push_back({Kind::kFinish, result.car, result.finishClock.value_or(0), 0,
                          static_cast<int>(i) + 1});
      }
    }
    if (leader != 0 && leader != leader_ && run.setUp().session.kind != run::SessionKind::kPractice) {
      events.push_back({Kind::kLeader, leader});
    }
    if (positionsEvery_ > 0 && leaderLaps > leaderLaps_ && leaderLaps % positionsEvery_ == 0 &&
        run.setUp().session.kind != run::SessionKind::kPractice) {
      events.push_back({Kind::kPositions, 0, 0, 0, leaderLaps, now.raceOrder});
    }
  }
  primed_ = true;
  last_ = run;
  flag_ = clock.flag;
  leader_ = leader;
  leaderLaps_ = leaderLaps;
  std::fill(finished_.begin(), finished_.end(), false);
  for (const standings::CarResult& result : now.order) {
    if (result.finished) finished_[static_cast<std::size_t>(result.car - 1)] = true;
  }
  return events;
}

}  // namespace korvelin::speak
