/*
 * Turns a run's classification and session clock into one line of race state, and rings the bell
 * as flags come out. Run events only mark the RaceLine as changed; the work waits for update(),
 * which classifies the run again if needed, reads the session clock, compares its flag with the
 * one last recorded and hands the text to the status line. The text functions keep no state, so
 * raceStateText needs no console.
 */
#include "shell/race_line.hpp"

#include <cstdio>

#include "figures/time_text.hpp"

namespace korvelin::shell {
namespace {

using standings::Flag;

constexpr std::string_view kDot = " \xFA ";  // a middle dot in code page 437

// Names a timed session in the largest unit that divides it evenly: 3600 s is a "1-hour race",
// 5400 s a "90-minute race", 90 s a "90-second race".
std::string sessionName(const run::Session& session) {
  if (session.kind == run::SessionKind::kLapRace) {
    return std::to_string(session.laps) + "-lap race";
  }
  const int seconds = session.seconds;
  if (seconds % 3600 == 0) return std::to_string(seconds / 3600) + "-hour race";
  if (seconds % 60 == 0) return std::to_string(seconds / 60) + "-minute race";
  return std::to_string(seconds) + "-second race";
}

// Whole seconds counted down, as the elapsed time counts them up: 4:12, 1:04:12.
std::string countdownText(run::Hundredths left) {
  // Rounds up, so a started second still counts whole: 73250 hundredths left give 733 s, shown as
  // 12:13.
  const long seconds = static_cast<long>((left + 99) / 100);
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  }
  return text;
}

// Where the clock gives no value, the session's full distance or time stands in.
std::string toGoText(const run::Session& session, std::optional<int> lapsToGo,
                     std::optional<run::Hundredths> timeToGo) {
  std::string text = sessionName(session) + std::string(kDot);
  if (session.kind == run::SessionKind::kLapRace) {
    const int laps = lapsToGo.value_or(session.laps);
    return text + std::to_string(laps) + (laps == 1 ? " lap" : " laps") + " to go";
  }
  return text + countdownText(timeToGo.value_or(run::Hundredths{session.seconds} * 100)) +
         " to go";
}

std::string bestLapText(const run::RunModel& run, const standings::Classification& race) {
  if (race.bestLapOrder.empty()) return {};
  const int car = race.bestLapOrder.front();
  const standings::CarResult* result = race.result(car);
  // A bestLap of 0 is taken as no lap yet and must not reach lap() below.
  if (result == nullptr || result->bestLap == 0) return {};
  std::string lap = figures::timeText(run.car(car).lap(result->bestLap).seconds, 3);
  lap.erase(0, lap.find_first_not_of(' '));
  return "Best lap: car " + std::to_string(car) + std::string(kDot) + lap;
}

}  // namespace

std::string raceStateText(const run::RunModel& run, const standings::Classification& race,
                          const standings::SessionClock& clock, bool bestLapInPractice) {
  const run::Session& session = race.started ? race.session : run.setUp().session;
  if (session.kind == run::SessionKind::kPractice) {
    return bestLapInPractice && race.started && !race.finished ? bestLapText(run, race) : "";
  }
  if (!race.started || race.finished) return toGoText(session, std::nullopt, std::nullopt);
  switch (clock.flag) {
    case Flag::kWhite:
      return "White flag: last lap";
    case Flag::kChequered: {
      int still = 0;
      for (const standings::CarResult& car : race.order) still += car.finished ? 0 : 1;
      if (still == 0) return "All cars finished";
      return "Chequered flag: car " + std::to_string(race.winner) + " wins" + std::string(kDot) +
             std::to_string(still) + " still to finish";
    }
    default:
      return toGoText(session, clock.lapsToGo, clock.timeToGo);
  }
}

RaceLine::RaceLine(console::Console& console, run::RunModel& run, bool bestLapInPractice)
    : console_(console), run_(run), bestLapInPractice_(bestLapInPractice) {
  run_.addObserver(*this);
}

// Unregisters so that the run model does not call a destroyed observer; the run must therefore
// outlive this object.
RaceLine::~RaceLine() { run_.removeObserver(*this); }

void RaceLine::update() {
  console::StatusLine& line = console_.statusLine();
  if (!line.stateShown()) {
    shown_ = false;
    flag_.reset();
    return;
  }
  // A screen that comes to show the state shows it as it stands: a run taken up after a
  // restart at its white flag rings nothing.
  if (!shown_) changed_ = true;
  if (changed_) race_ = standings::classify(run_);
  changed_ = false;
  // Read on every update, not only after a change, since a timed race can reach its white flag by
  // time alone.
  const standings::SessionClock clock = standings::sessionClock(race_, console_.clockSeconds());
  const bool race = race_.started && race_.session.kind != run::SessionKind::kPractice;
  // Only a flag that comes out rings: a withdrawn winning press takes the chequered flag back
  // to white without a sound.
  const bool comesOut =
      (clock.flag == Flag::kWhite && (flag_ == Flag::kGreen || flag_ == Flag::kNone)) ||
      (clock.flag == Flag::kChequered && flag_ != Flag::kChequered);
  // shown_ still holds the last update's value here, so the first update after the state appears
  // rings nothing, even with the chequered flag out and flag_ empty.
  if (shown_ && race && comesOut) console_.bell();
  flag_ = clock.flag;
  shown_ = true;
  line.setState(raceStateText(run_, race_, clock, bestLapInPractice_));
}

}  // namespace korvelin::shell
