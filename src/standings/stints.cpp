#include "standings/stints.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "run/hundredths.hpp"
#include "run/run.hpp"

namespace korvelin::standings {

CarStints carStints(const run::RunModel& run, int carNumber, const CarResult* result) {
  CarStints stints;
  if (!run.started()) return stints;
  const run::Car& car = run.car(carNumber);
  stints.inPit = car.inPit();
  if (stints.inPit && run.timing()) stints.pitSince = car.pitEntryClock();

  // Where the car's session ends: its finishing crossing, else F10; none while it runs.
  std::optional<run::Hundredths> end;
  if (result != nullptr && result->finished && result->presses > 0) {
    // Its finishing crossing is the last press that counts.
    end = car.presses()[static_cast<std::size_t>(result->presses - 1)].sinceStart;
  } else if (run.finished()) {
    end = run.finishSinceStart();
  }
  // The marks of the session, as hundredths since F9: entries at even indices.
  std::vector<run::Hundredths> marks;
  for (const run::Hundredths at : car.pitMarksSinceStart()) {
    if (end && at > *end) break;
    marks.push_back(at);
  }
  stints.stops = static_cast<int>((marks.size() + 1) / 2);

  // Stint i runs from mark 2i-1 (the start for i = 0) to mark 2i; the last one to the end.
  const std::size_t count = marks.size() / 2 + 1;
  stints.stints.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    Stint& stint = stints.stints[i];
    stint.number = static_cast<int>(i) + 1;
    const run::Hundredths out = i == 0 ? 0 : marks[2 * i - 1];
    stint.out = secondsOf(out);
    std::optional<run::Hundredths> in;
    if (2 * i < marks.size()) {
      in = marks[2 * i];
      stint.endsInPit = true;
      // A stop still open at the flag lasts to it.
      if (2 * i + 1 < marks.size()) {
        stint.pitTime = secondsOf(marks[2 * i + 1] - marks[2 * i]);
      } else if (end) {
        stint.pitTime = secondsOf(*end - marks[2 * i]);
      }
    } else {
      in = end;
    }
    if (in) {
      stint.in = secondsOf(*in);
      stint.time = secondsOf(*in - out);
    }
  }

  // Each lap that counts to the stint it ended in, by the pit marks made before its press.
  const int lapsThatCount = result != nullptr ? result->laps : 0;
  const std::vector<run::Hundredths> laps = run::lapHundredths(car);
  std::vector<run::Hundredths> sums(count, 0);
  std::vector<int> paced(count, 0);
  const std::vector<run::Press>& presses = car.presses();
  int lap = 0;
  for (std::size_t p = 1; p < presses.size() && lap < lapsThatCount; ++p) {
    if (!presses[p].completedLap) continue;
    const run::Hundredths seconds = laps[static_cast<std::size_t>(lap)];
    ++lap;
    const int before = presses[p].pitMarks;
    const int from = presses[p - 1].pitMarks;
    std::size_t index = static_cast<std::size_t>(before / 2);
    if (index >= count) index = count - 1;
    Stint& stint = stints.stints[index];
    ++stint.laps;
    // A lap in which the car entered, left or stood in the pit lane tells nothing of the pace.
    if (before != from || from % 2 == 1) continue;
    if (!stint.best || seconds < stint.best->hundredths) stint.best = secondsOf(seconds);
    sums[index] += seconds;
    ++paced[index];
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (paced[i] == 0) continue;
    const auto n = static_cast<run::Hundredths>(paced[i]);
    stints.stints[i].average = secondsOf((2 * sums[i] + n) / (2 * n));
  }
  return stints;
}

std::string driverText(const Stint& stint) {
  return stint.driver.empty() ? "Stint " + std::to_string(stint.number) : stint.driver;
}

std::vector<DriveTime> driveTimes(const CarStints& stints, Seconds now) {
  std::vector<DriveTime> times;
  for (const Stint& stint : stints.stints) {
    const run::Hundredths sinceOut = now.hundredths - stint.out.hundredths;
    const run::Hundredths time =
        stint.time ? stint.time->hundredths : std::max<run::Hundredths>(0, sinceOut);
    const std::string driver = driverText(stint);
    DriveTime* found = nullptr;
    // A name shared by several stints adds them up; an unnamed stint stands alone.
    if (!stint.driver.empty()) {
      for (DriveTime& t : times) {
        if (t.driver == driver) found = &t;
      }
    }
    if (found == nullptr) {
      times.push_back({driver, secondsOf(time)});
    } else {
      found->time = secondsOf(found->time.hundredths + time);
    }
  }
  return times;
}

}  // namespace korvelin::standings
