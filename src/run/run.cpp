#include "run/run.hpp"

#include <algorithm>
#include <utility>

#include "run/clock.hpp"
#include "run/hundredths.hpp"

namespace korvelin::run {

RunModel::RunModel() {
  for (std::string& identifier : data_.setUp.identifiers)
    identifier.assign(kIdentifierLength, '\0');
}

int RunModel::largestLapCount() const {
  int largest = 0;
  for (const Car& car : data_.cars) largest = std::max(largest, car.lapCount());
  return largest;
}

std::int64_t RunModel::latestSinceStart() const {
  Hundredths latest = std::max(data_.finishSinceStart, data_.reopenedSinceStart);
  // Each car's presses and its pit marks come in the order they were made, a split's
  // midpoint before the press that ended its lap: the last of each is the car's latest.
  for (const Car& car : data_.cars) {
    if (!car.presses_.empty()) latest = std::max(latest, car.presses_.back().sinceStart);
    if (!car.pitMarksSinceStart_.empty()) latest = std::max(latest, car.pitMarksSinceStart_.back());
  }
  return latest;
}

std::int64_t RunModel::sinceStart(float clock) const {
  return sinceStartNear(clock, data_.startClock, latestSinceStart());
}

void RunModel::addObserver(RunObserver& observer) { observers_.push_back(&observer); }

void RunModel::removeObserver(RunObserver& observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
}

void RunModel::chooseUnits(Units units) {
  data_.setUp.units = units;
  for (RunObserver* observer : observers_) observer->unitsChosen(*this);
}

void RunModel::changeTrackLength(float trackLength) {
  data_.setUp.trackLength = trackLength;
  for (RunObserver* observer : observers_) observer->trackLengthChanged(*this);
}

bool RunModel::changeIdentifier(int car, std::string_view name) {
  if (car < 1 || car > kCars) return false;
  std::string& identifier = data_.setUp.identifiers[static_cast<std::size_t>(car - 1)];
  identifier.assign(name.substr(0, kIdentifierLength));
  identifier.resize(kIdentifierLength, ' ');
  for (RunObserver* observer : observers_) observer->identifierChanged(*this, car);
  return true;
}

void RunModel::chooseSession(const Session& session) {
  data_.setUp.session = session;
  for (RunObserver* observer : observers_) observer->sessionChosen(*this);
}

void RunModel::chooseEvent(std::string title, const std::array<Entry, kCars>& entries,
                           const RaceRules& rules) {
  data_.setUp.title = std::move(title);
  data_.setUp.entries = entries;
  data_.setUp.rules = rules;
  for (RunObserver* observer : observers_) observer->eventChosen(*this);
}

bool SetUp::hasEntries() const {
  for (const Entry& e : entries) {
    if (e.entered()) return true;
  }
  return false;
}

void RunModel::start(float clock) {
  for (Car& car : data_.cars) {
    // Assigned anew, so that a long run's memory goes back with it.
    car.presses_ = {};
    car.laps_ = {};
    car.pitMarks_ = {};
    car.pitMarksSinceStart_ = {};
    car.resumedSinceLastPress_ = false;
    car.stoppedSinceLastPress_ = false;
  }
  data_.started = true;
  data_.finished = false;
  data_.startClock = clock;
  data_.finishClock = 0;
  data_.finishSinceStart = 0;
  data_.reopenedSinceStart = 0;
  for (RunObserver* observer : observers_) observer->runStarted(*this);
}

bool RunModel::press(int car, float clock) {
  if (!timing() || car < 1 || car > kCars) return false;
  Car& c = carToChange(car);
  // A car without a running lap only starts one; with one, the press completes it.
  const float lapStart = c.runningLapStart();
  const bool completes = lapStart != 0;
  const bool resumedBefore = c.resumedSinceLastPress_;
  const bool stoppedBefore = c.stoppedSinceLastPress_;
  const Hundredths since = sinceStart(clock);
  if (completes) {
    c.laps_.push_back(
        {clockDifference(clock, lapStart), clock, resumedBefore, false, stoppedBefore, since});
  }
  c.presses_.push_back({clock, completes, resumedBefore, stoppedBefore,
                        static_cast<int>(c.pitMarks_.size()), since});
  c.resumedSinceLastPress_ = false;
  c.stoppedSinceLastPress_ = false;
  for (RunObserver* observer : observers_) observer->carPressed(*this, car, clock);
  return true;
}

bool RunModel::withdraw(int car) {
  if (!timing() || car < 1 || car > kCars) return false;
  Car& c = carToChange(car);
  if (c.presses_.empty()) return false;
  // Every lap is worked out from its own two presses alone, so dropping the last press and
  // the lap it completed leaves what the presses before it made.
  const Press withdrawn = c.presses_.back();
  c.presses_.pop_back();
  if (withdrawn.completedLap) c.laps_.pop_back();
  // A resume or a stop between the press before and the withdrawn one now falls in the
  // running lap.
  c.resumedSinceLastPress_ = c.resumedSinceLastPress_ || withdrawn.resumedBefore;
  c.stoppedSinceLastPress_ = c.stoppedSinceLastPress_ || withdrawn.stoppedBefore;
  for (RunObserver* observer : observers_) observer->pressWithdrawn(*this, car, withdrawn.clock);
  return true;
}

bool RunModel::split(int car) {
  if (!timing() || car < 1 || car > kCars) return false;
  Car& c = carToChange(car);
  if (c.laps_.empty()) return false;
  // The press that ended the last completed lap: the last press, or the one before a first
  // press that started a lap at midnight exactly; the press before it started the lap.
  auto end = c.presses_.end() - 1;
  while (!end->completedLap) --end;
  const float lapStart = (end - 1)->clock;
  const Hundredths startSince = (end - 1)->sinceStart;
  const Hundredths endSince = end->sinceStart;
  const Lap whole = c.laps_.back();
  // Halving is exact in binary: the halves are equal and add up to the lap to the bit, which
  // the difference of the clock values around a midpoint rounded to a single need not be.
  const float half = whole.seconds / 2;
  float midpoint = lapStart + half;
  if (midpoint >= kSecondsPerDay) midpoint -= kSecondsPerDay;
  // The midpoint's day is the one that puts it between the lap's two presses.
  const Hundredths midSince = std::clamp(
      sinceStartNear(midpoint, data_.startClock, startSince + (endSince - startSince) / 2),
      std::min(startSince, endSince), std::max(startSince, endSince));
  // An outage or a stop in the lap lies in one of the halves, which the journal cannot tell:
  // both keep the mark.
  const bool resumed = end->resumedBefore;
  const bool stopped = end->stoppedBefore;
  // A pit mark in the lap lies in one of the halves too; both are marked split, which says
  // more of them than the stop does.
  c.presses_.insert(end, {midpoint, true, resumed, stopped, end->pitMarks, midSince});
  c.laps_.back() = {half, midpoint, resumed, true, stopped, midSince};
  c.laps_.push_back({half, whole.endClock, resumed, true, stopped, whole.endSinceStart});
  for (RunObserver* observer : observers_) observer->lapSplit(*this, car, whole.endClock);
  return true;
}

bool RunModel::enterPit(int car, float clock) {
  if (!timing() || car < 1 || car > kCars) return false;
  Car& c = carToChange(car);
  if (c.inPit()) return false;
  c.pitMarksSinceStart_.push_back(sinceStart(clock));
  c.pitMarks_.push_back(clock);
  for (RunObserver* observer : observers_) observer->pitEntered(*this, car, clock);
  return true;
}

bool RunModel::leavePit(int car, float clock) {
  if (!timing() || car < 1 || car > kCars) return false;
  Car& c = carToChange(car);
  if (!c.inPit()) return false;
  c.pitMarksSinceStart_.push_back(sinceStart(clock));
  c.pitMarks_.push_back(clock);
  for (RunObserver* observer : observers_) observer->pitLeft(*this, car, clock);
  return true;
}

bool RunModel::withdrawPitMark(int car) {
  if (!timing() || car < 1 || car > kCars) return false;
  Car& c = carToChange(car);
  if (c.pitMarks_.empty()) return false;
  const float clock = c.pitMarks_.back();
  c.pitMarks_.pop_back();
  c.pitMarksSinceStart_.pop_back();
  // The presses made since the mark counted it; only those, at the end, can have.
  const int left = static_cast<int>(c.pitMarks_.size());
  for (auto p = c.presses_.rbegin(); p != c.presses_.rend() && p->pitMarks > left; ++p) {
    p->pitMarks = left;
  }
  for (RunObserver* observer : observers_) observer->pitMarkWithdrawn(*this, car, clock);
  return true;
}

bool RunModel::resume() {
  if (!data_.started) return false;
  for (Car& c : data_.cars) c.resumedSinceLastPress_ = true;
  for (RunObserver* observer : observers_) observer->runResumed(*this);
  return true;
}

bool RunModel::finish(float clock) {
  if (!data_.started) return false;
  // Worked out before the finish is set: a finish entered again is nearest the one before.
  data_.finishSinceStart = sinceStart(clock);
  data_.finished = true;
  data_.finishClock = clock;
  for (RunObserver* observer : observers_) observer->runFinished(*this);
  return true;
}

bool RunModel::reopen() {
  if (!data_.finished) return false;
  const float finishClock = data_.finishClock;
  data_.finished = false;
  data_.finishClock = 0;
  data_.reopenedSinceStart = std::max(data_.reopenedSinceStart, data_.finishSinceStart);
  data_.finishSinceStart = 0;
  for (Car& c : data_.cars) c.stoppedSinceLastPress_ = true;
  for (RunObserver* observer : observers_) observer->runReopened(*this, finishClock);
  return true;
}

}  // namespace korvelin::run
