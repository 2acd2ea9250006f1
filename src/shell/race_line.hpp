// The race's state on row 2 of the timing screen: the session and what is to go, the white
// flag, the chequered flag with the winner and the cars still to finish; in a practice with
// the live page, the best lap. Worked out from the classification, a view of the run model.
#pragma once

#include <optional>
#include <string>

#include "console/console.hpp"
#include "run/run.hpp"
#include "standings/classification.hpp"

namespace korvelin::shell {

/// The state's text in code page 437 ("15-lap race \xFA 3 laps to go", "White flag: last
/// lap", ...) for run, its classification and its session's clock; a run F10 has ended
/// shows the session as the next start will run it. In practice, the best lap and its car
/// when bestLapInPractice, otherwise (and before a lap) nothing.
std::string raceStateText(const run::RunModel& run, const standings::Classification& race,
                          const standings::SessionClock& clock, bool bestLapInPractice);

/// Keeps the console's status line showing the race's state, and sounds the bell once as the
/// white flag and once as the chequered flag comes out while the timing screen shows it (a
/// flag taken back by a withdrawal and brought out again rings again).
class RaceLine final : public run::RunObserver {
 public:
  /// Follows run for console's status line; see raceStateText for bestLapInPractice.
  RaceLine(console::Console& console, run::RunModel& run, bool bestLapInPractice);
  ~RaceLine() override;
  RaceLine(const RaceLine&) = delete;
  RaceLine& operator=(const RaceLine&) = delete;

  /// Brings the state up to date at the console's clock: the classification again after a
  /// change of the run, the clock's part every time.
  void update();

  void sessionChosen(const run::RunModel&) override { changed_ = true; }
  void runStarted(const run::RunModel&) override { changed_ = true; }
  void carPressed(const run::RunModel&, int, float) override { changed_ = true; }
  void pressWithdrawn(const run::RunModel&, int, float) override { changed_ = true; }
  void lapSplit(const run::RunModel&, int, float) override { changed_ = true; }
  void runResumed(const run::RunModel&) override { changed_ = true; }
  void runFinished(const run::RunModel&) override { changed_ = true; }

 private:
  console::Console& console_;
  run::RunModel& run_;
  bool bestLapInPractice_;
  bool changed_ = true;
  bool shown_ = false;  // the status line showed the state at the last update
  standings::Classification race_;
  std::optional<standings::Flag> flag_;  // the flag of the last update while shown
};

}  // namespace korvelin::shell
