// The run model: one run of up to eight cars as typed data, and the operations that are the
// only way it changes. Live timing, the journal's replay, --resume, the rescue report and the
// tests all change a run through these operations; the timing screen, the report, the CSV and
// the journal are views or observers of it. The model holds no screen position and does no
// I/O.
//
// Clock values are the time of day in seconds (0 to below 86400), in single precision as the
// clock gives them, and every duration is worked out in single precision by clockDifference,
// so a lap across midnight is its true length. Beside its clock value every press, lap end,
// pit mark and finish holds its time since F9 in whole hundredths, which counts on past a
// day: the model works it out as the operation is applied, the clock's hundredths since F9
// within a day plus the whole days that put it nearest the run's latest event so far.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/entries.hpp"

namespace korvelin::run {

/// The cars are numbered 1 to kCars.
inline constexpr int kCars = 8;

/// Every identifier holds exactly this many characters (code page 437 bytes).
inline constexpr std::size_t kIdentifierLength = 12;

/// The units the track length is given in, and the report's speeds.
enum class Units {
  kMetric,   ///< Kilometres, speeds in kph.
  kEnglish,  ///< Miles, speeds in mph.
};

/// What kind of session a run is, which decides how it ends and how it is ranked.
enum class SessionKind {
  kPractice,   ///< Laps for their own sake: ranked by best lap; F10 ends it.
  kTimedRace,  ///< A race of a length of time: the leader's first crossing after it ends it.
  kLapRace,    ///< A race of a number of laps: the leader's last lap ends it.
};

/// The session a run is and its length.
struct Session {
  SessionKind kind = SessionKind::kPractice;
  int seconds = 0;  ///< A timed race's length in whole seconds; 0 otherwise.
  int laps = 0;     ///< A lap race's number of laps; 0 otherwise.

  friend bool operator==(const Session&, const Session&) = default;
};

/// The run's set-up: what the operator chose before and between runs.
struct SetUp {
  Units units = Units::kMetric;
  float trackLength = 0;  ///< In the units' kilometres or miles; 0 until it is set.
  /// Cars 1 to 8 at index 0 to 7, each kIdentifierLength characters; one never entered is
  /// all NULs.
  std::array<std::string, kCars> identifiers;
  /// The kind of session and its length; practice unless chosen.
  Session session;
  /// The event's title (UTF-8), as the page, the sheet and the feed head it; may be empty.
  std::string title;
  /// Cars 1 to 8 at index 0 to 7: a team race's entries; none entered otherwise.
  std::array<Entry, kCars> entries;
  /// A team race's rules; all 0 otherwise.
  RaceRules rules;

  /// The identifier of car 1 to 8.
  const std::string& identifier(int car) const { return identifiers[car - 1]; }
  /// The entry of car 1 to 8.
  const Entry& entry(int car) const { return entries[static_cast<std::size_t>(car - 1)]; }
  /// Whether any car has an entry: the run is a team race.
  bool hasEntries() const;
};

/// One completed lap of a car.
struct Lap {
  float seconds = 0;   ///< Its duration: clockDifference(endClock, the clock it started at).
  float endClock = 0;  ///< The clock value of the press that completed it.
  bool spansResume = false;  ///< The run was resumed while the lap ran (an outage within it).
  bool split = false;        ///< The lap is one of the two halves of a split.
  /// The run's finish was taken back while the lap ran: it holds the time timing stood
  /// stopped.
  bool spansStop = false;
  /// Hundredths from F9 to the press that completed it, counting on past a day.
  std::int64_t endSinceStart = 0;
};

/// One press of a car's key in the run.
struct Press {
  float clock = 0;            ///< The clock value the press was timed at.
  bool completedLap = false;  ///< The press completed a lap (the car's last one).
  /// The run was resumed between the car's press before and this one.
  bool resumedBefore = false;
  /// The run's finish was taken back between the car's press before and this one.
  bool stoppedBefore = false;
  /// How many of the car's pit marks had been made when it was pressed: the marks between
  /// two presses fell in the lap they make, and an odd count means the car was in the pit.
  int pitMarks = 0;
  /// Hundredths from F9 to the press, counting on past a day.
  std::int64_t sinceStart = 0;
};

/// One car of the run: its presses since the start and its completed laps.
class Car {
 public:
  /// Every press of the car's key since the start, oldest first.
  const std::vector<Press>& presses() const { return presses_; }
  /// The completed laps, lap 1 first.
  const std::vector<Lap>& laps() const { return laps_; }
  /// The number of completed laps.
  int lapCount() const { return static_cast<int>(laps_.size()); }
  /// Lap n, 1 to lapCount().
  const Lap& lap(int n) const { return laps_[static_cast<std::size_t>(n - 1)]; }

  /// The clock value the running lap started at, 0 when none is running. A lap that starts
  /// at exactly midnight (clock 0) counts as none: the next press starts a lap again.
  float runningLapStart() const { return presses_.empty() ? 0.0f : presses_.back().clock; }
  /// Whether a lap is running: the next press completes it.
  bool hasRunningLap() const { return runningLapStart() != 0; }

  /// The clock values of the car's pit marks since the start, oldest first: its entries to
  /// the pit lane at even indices, its exits at odd ones.
  const std::vector<float>& pitMarks() const { return pitMarks_; }
  /// Each pit mark's hundredths since F9, counting on past a day, as pitMarks() is ordered.
  const std::vector<std::int64_t>& pitMarksSinceStart() const { return pitMarksSinceStart_; }
  /// Whether the car is in the pit lane: its last pit mark is an entry.
  bool inPit() const { return pitMarks_.size() % 2 == 1; }
  /// The clock value of the car's entry to the pit lane while it is there; 0 otherwise.
  float pitEntryClock() const { return inPit() ? pitMarks_.back() : 0.0f; }
  /// The stops the car has begun: its entries to the pit lane.
  int stops() const { return static_cast<int>((pitMarks_.size() + 1) / 2); }

 private:
  friend class RunModel;
  std::vector<Press> presses_;
  std::vector<Lap> laps_;
  std::vector<float> pitMarks_;
  std::vector<std::int64_t> pitMarksSinceStart_;
  /// The run was resumed since the car's last press: the car's next press ends a lap that
  /// spans the resume.
  bool resumedSinceLastPress_ = false;
  /// The finish was taken back since the car's last press: the car's next press ends a lap
  /// that spans the stop.
  bool stoppedSinceLastPress_ = false;
};

class RunModel;

/// Follows a run's operations. Each is called once the operation has changed the run and
/// before the operation returns, so whatever an observer records is recorded before the
/// caller shows the change. Every method does nothing unless overridden.
class RunObserver {
 public:
  virtual ~RunObserver() = default;

  /// The units were chosen.
  virtual void unitsChosen(const RunModel& /*run*/) {}
  /// The track length was set.
  virtual void trackLengthChanged(const RunModel& /*run*/) {}
  /// Car's identifier was set (also to the text it already had).
  virtual void identifierChanged(const RunModel& /*run*/, int /*car*/) {}
  /// The session's kind or length was chosen.
  virtual void sessionChosen(const RunModel& /*run*/) {}
  /// The event's title, entries and rules were chosen.
  virtual void eventChosen(const RunModel& /*run*/) {}
  /// A new run started at run.startClock(); every car is empty.
  virtual void runStarted(const RunModel& /*run*/) {}
  /// Car's key was pressed at clock; the press is the car's last.
  virtual void carPressed(const RunModel& /*run*/, int /*car*/, float /*clock*/) {}
  /// Car's last press, made at clock, was taken back.
  virtual void pressWithdrawn(const RunModel& /*run*/, int /*car*/, float /*clock*/) {}
  /// Car's last completed lap, which the press at clock ended, was split in two.
  virtual void lapSplit(const RunModel& /*run*/, int /*car*/, float /*clock*/) {}
  /// Car entered the pit lane at clock; the mark is the car's last.
  virtual void pitEntered(const RunModel& /*run*/, int /*car*/, float /*clock*/) {}
  /// Car left the pit lane at clock; the mark is the car's last.
  virtual void pitLeft(const RunModel& /*run*/, int /*car*/, float /*clock*/) {}
  /// Car's last pit mark, made at clock, was taken back.
  virtual void pitMarkWithdrawn(const RunModel& /*run*/, int /*car*/, float /*clock*/) {}
  /// The run went on after the program had ended in the middle of it.
  virtual void runResumed(const RunModel& /*run*/) {}
  /// The run finished at run.finishClock().
  virtual void runFinished(const RunModel& /*run*/) {}
  /// The finish made at finishClock was taken back: the run is timing again.
  virtual void runReopened(const RunModel& /*run*/, float /*finishClock*/) {}
};

/// The run of the program: its set-up and, from the first start on, the latest run's cars.
/// Operations that do not apply return false and change nothing.
class RunModel {
 public:
  RunModel();
  /// A copy holds the same run and follows nobody.
  RunModel(const RunModel& other) : data_(other.data_) {}
  /// Takes the other's run and keeps this run's own observers, telling them nothing: as a run
  /// is taken up from its journal, which already holds every event.
  RunModel& operator=(const RunModel& other) {
    data_ = other.data_;
    return *this;
  }

  /// The set-up.
  const SetUp& setUp() const { return data_.setUp; }
  /// Car 1 to 8.
  const Car& car(int n) const { return data_.cars[static_cast<std::size_t>(n - 1)]; }

  /// Whether a run has been started since the program began (it stays so after the finish).
  bool started() const { return data_.started; }
  /// Whether the latest run has been finished (until the next start).
  bool finished() const { return data_.finished; }
  /// The clock value of the latest start; 0 before the first.
  float startClock() const { return data_.startClock; }
  /// The clock value of the latest finish; 0 while the run has none.
  float finishClock() const { return data_.finishClock; }
  /// Hundredths from F9 to the latest finish, counting on past a day; 0 while the run has none.
  std::int64_t finishSinceStart() const { return data_.finishSinceStart; }
  /// Hundredths from F9 to the run's latest event so far: the latest press or pit mark of any
  /// car, a finish, or one taken back; 0 before any.
  std::int64_t latestSinceStart() const;
  /// Hundredths from F9 to a reading of the clock at clock: its hundredths since F9 within a
  /// day, plus the whole days that put it nearest latestSinceStart(), never before F9. The
  /// time since F9 of an operation applied at clock now, or of the clock now itself.
  std::int64_t sinceStart(float clock) const;
  /// Whether presses can be made or withdrawn: started and not finished.
  bool timing() const { return data_.started && !data_.finished; }

  /// The largest lap count of the eight cars.
  int largestLapCount() const;
  /// Whether any car has completed a lap.
  bool hasCompletedLap() const { return largestLapCount() > 0; }

  /// Observer follows every operation from now on, after those added before it. The
  /// observer must outlive the run or be removed first.
  void addObserver(RunObserver& observer);
  /// Observer follows the run no more.
  void removeObserver(RunObserver& observer);

  // The operations.

  /// Chooses the units.
  void chooseUnits(Units units);
  /// Sets the track length.
  void changeTrackLength(float trackLength);
  /// Sets car's identifier: name cut or padded with blanks to kIdentifierLength characters.
  /// False for a car outside 1 to 8.
  bool changeIdentifier(int car, std::string_view name);
  /// Chooses the kind of session and its length.
  void chooseSession(const Session& session);
  /// Chooses the event's title, the entries of cars 1 to 8 and the rules; the identifiers
  /// stay as they are.
  void chooseEvent(std::string title, const std::array<Entry, kCars>& entries,
                   const RaceRules& rules);
  /// Starts a new run at clock: every car's presses and laps are emptied; the set-up stays.
  void start(float clock);
  /// A press of car's key at clock: completes the car's running lap, if it has one, and
  /// starts the next. False when the run is not timing or car is outside 1 to 8.
  bool press(int car, float clock);
  /// Takes back car's last press, leaving the car exactly as it would stand had the press
  /// never been made; constant time. False when the run is not timing or the car has no press.
  bool withdraw(int car);
  /// Splits car's last completed lap in two equal laps, as if the car had been pressed at the
  /// lap's midpoint: a press is put in at the lap's start plus half its seconds (a day taken
  /// off past midnight), and each half is exactly half the lap's seconds, so that the two are
  /// equal and add up to the lap even where the midpoint's clock value is rounded. Both
  /// halves are marked split; the running lap stays as it was. False when the run is not
  /// timing, car is outside 1 to 8 or the car has no completed lap.
  bool split(int car);
  /// Marks car entering the pit lane at clock. Its crossings of the line go on as presses,
  /// in the pit lane too. False when the run is not timing, car is outside 1 to 8 or the car
  /// is in the pit lane already.
  bool enterPit(int car, float clock);
  /// Marks car leaving the pit lane at clock. False when the run is not timing, car is
  /// outside 1 to 8 or the car is not in the pit lane.
  bool leavePit(int car, float clock);
  /// Takes back car's last pit mark, leaving the car as it would stand had the mark never
  /// been made: back on the track after an entry, back in the pit lane after an exit. False
  /// when the run is not timing or the car has no pit mark.
  bool withdrawPitMark(int car);
  /// Notes that the run goes on after the program ended in the middle of it: each car's lap
  /// running now spans the resume, and the press that completes it marks it so. False
  /// before the first start.
  bool resume();
  /// Finishes the run at clock; a run already finished (the finish key of a timing screen
  /// entered again) only takes the new finish clock. False before the first start.
  bool finish(float clock);
  /// Takes the finish back: the run is timing again as if it had never been finished, its
  /// clock having run on meanwhile; each car's lap running now spans the stop, and the press
  /// that completes it marks it so. False unless the run is finished.
  bool reopen();

 private:
  struct Data {
    SetUp setUp;
    std::array<Car, kCars> cars;
    bool started = false;
    bool finished = false;
    float startClock = 0;
    float finishClock = 0;
    std::int64_t finishSinceStart = 0;
    // The latest finish taken back since the start: timing went on after it.
    std::int64_t reopenedSinceStart = 0;
  };
  Car& carToChange(int n) { return data_.cars[static_cast<std::size_t>(n - 1)]; }

  Data data_;
  std::vector<RunObserver*> observers_;
};

}  // namespace korvelin::run
