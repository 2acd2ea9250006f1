#include "speak/events.hpp"

#include <algorithm>
#include <charconv>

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
    else if (word.substr(0, 10) == "positions:") {
      const std::string_view laps = word.substr(10);
      int every = 0;
      const auto [end, fault] = std::from_chars(laps.data(), laps.data() + laps.size(), every);
      if (laps.empty() || fault != std::errc() || end != laps.data() + laps.size() || every < 1 ||
          every > 99) {
        *error = "--speak's positions:N reads the order every N laps of the leader, 1 to 99";
        return std::nullopt;
      }
      choice.positions = true;
      choice.positionsEvery = every;
    }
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

// A lap in the search for the midpoints that splits put in among a car's presses.
struct PieceOfLap {
  float seconds = 0;
  bool split = false;   // marked as a half of a split
  bool merged = false;  // two halves taken together again
  std::size_t end = 0;  // the index of the press that ends it
};

// The events of one car from its presses before to the car as it is now: withdrawals into
// corrections, presses and splits into presses, each in the order it was made. Between two
// looks the journal may have taken in any number of presses, withdrawals and splits, so a split
// is known by its midpoint: a press that ends the first of two halves marked split and of equal
// seconds, exactly, as a split makes them. A split of a half splits the last one, so two
// halves taken together may be the upper half of another split, never the lower.
void carEvents(const run::Car& car, int number, const std::vector<run::Press>& before,
               std::vector<Event>& corrections, std::vector<Event>& presses) {
  const auto& after = car.presses();
  std::size_t same = 0;
  while (same < before.size() && same < after.size() && before[same].clock == after[same].clock) ++same;

  std::vector<bool> midpoint(after.size(), false);
  std::vector<float> splitEnd(after.size(), 0);       // a midpoint's split lap's end
  std::vector<float> wholeLap(after.size(), 0);       // a press's lap before it was split
  std::vector<bool> half(after.size(), false);        // a press ends a lap marked split
  const auto known = [&](std::size_t index) {
    return std::any_of(before.begin() + static_cast<long>(same), before.end(),
                       [&](const run::Press& p) { return p.clock == after[index].clock; });
  };
  std::vector<PieceOfLap> pieces;
  int lap = static_cast<int>(std::count_if(after.begin(), after.begin() + static_cast<long>(same),
                                           [](const run::Press& p) { return p.completedLap; }));
  for (std::size_t i = same; i < after.size(); ++i) {
    if (!after[i].completedLap || ++lap > car.lapCount()) {
      pieces.clear();
      continue;
    }
    half[i] = car.lap(lap).split;
    pieces.push_back({car.lap(lap).seconds, half[i], false, i});
    while (pieces.size() >= 2) {
      const PieceOfLap upper = pieces.back();
      const PieceOfLap lower = pieces[pieces.size() - 2];
      if (!upper.split || !lower.split || lower.merged || upper.seconds != lower.seconds || known(lower.end)) break;
      midpoint[lower.end] = true;
      splitEnd[lower.end] = after[upper.end].clock;
      wholeLap[upper.end] = lower.seconds + upper.seconds;
      pieces.pop_back();
      pieces.back() = {wholeLap[upper.end], true, true, upper.end};
    }
  }

  // A new press that ends a half without its other half is a midpoint whose lap's end was
  // withdrawn after the split: a press never made, never read as one.
  const auto orphan = [&](std::size_t index) {
    return half[index] && !midpoint[index] && wholeLap[index] == 0 && !known(index);
  };

  // The presses known before stay, with midpoints put in among them; those that no longer
  // follow were withdrawn, the last first; what follows them is new.
  std::size_t i = same;
  std::size_t j = same;
  while (i < after.size() && j < before.size()) {
    if (after[i].clock == before[j].clock) {
      ++j;
    } else if (midpoint[i]) {
      corrections.push_back({Kind::kSplit, number, splitEnd[i]});
    } else if (orphan(i)) {
      corrections.push_back({Kind::kSplit, number, before[j].clock});
    } else {
      break;
    }
    ++i;
  }
  for (std::size_t k = before.size(); k > j; --k) corrections.push_back({Kind::kWithdrawn, number, before[k - 1].clock});
  for (; i < after.size(); ++i) {
    if (midpoint[i]) {
      presses.push_back({Kind::kSplit, number, splitEnd[i]});
    } else if (orphan(i)) {
      continue;  // split and taken back between two looks: neither is news
    } else {
      const run::Hundredths lap = wholeLap[i] != 0 ? run::clockHundredths(wholeLap[i]) : lapOfPress(car, i);
      presses.push_back({Kind::kPress, number, after[i].clock, lap});
    }
  }
}

}  // namespace

std::vector<Event> Announcer::next(const run::RunModel& run) {
  std::vector<Event> events;
  const bool sameRun = last_.started() && run.started() && last_.startClock() == run.startClock();
  const standings::Classification now = standings::classify(run);
  // The clock of the run's latest press, by its time since F9: across midnight and past a
  // day as well.
  float latest = run.startClock();
  run::Hundredths furthest = -1;
  for (int c = 1; c <= run::kCars; ++c) {
    const auto& presses = run.car(c).presses();
    if (!presses.empty() && presses.back().sinceStart > furthest) {
      furthest = presses.back().sinceStart;
      latest = presses.back().clock;
    }
  }
  const standings::SessionClock clock = standings::sessionClock(now, latest);
  const standings::CarResult* leading = now.order.empty() ? nullptr : &now.order.front();
  const int leader = leading != nullptr && leading->laps > 0 ? leading->car : 0;
  const int leaderLaps = leading != nullptr ? leading->laps : 0;

  if (primed_) {
    std::vector<Event> presses;
    for (int c = 1; c <= run::kCars; ++c) {
      static const std::vector<run::Press> kNone;
      carEvents(run.car(c), c, sameRun ? last_.car(c).presses() : kNone, events, presses);
    }
    // Presses in the order they were made, wherever their car's number puts them; a split
    // after the press whose lap it splits.
    std::stable_sort(presses.begin(), presses.end(), [](const Event& a, const Event& b) {
      return a.clock != b.clock ? a.clock < b.clock : a.kind == Kind::kPress && b.kind != Kind::kPress;
    });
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
