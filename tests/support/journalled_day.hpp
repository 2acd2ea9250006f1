// The journals of a club's day as the timer writes them: each run timed through the run
// model's operations with the journal's own writer observing it, in files in memory.
#pragma once

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "journal/journal.hpp"
#include "run/run.hpp"
#include "support/memory_file_system.hpp"
#include "support/scripted_terminal.hpp"

namespace korvelin::testing {

// One car of a timed run: its identifier and its lap times in seconds; no laps, no press.
struct Entry {
  const char* identifier;
  std::vector<double> laps;
};

// The journals of a day, in the folder "day" of files in memory.
class JournalledDay {
 public:
  JournalledDay() { files.directories.insert("day"); }

  // Times a run of cars as the timer does, F9 at 10:00 plus an hour for each run before it:
  // each car's first press a hundredth apart, then its laps; F10 after the last crossing
  // unless the run is still under way. The journal goes into the folder as file, with note
  // (when not empty) appended as a person would add it.
  void time(const std::string& file, const std::string& note, run::Session session,
            const std::vector<Entry>& cars, bool finished = true) {
    const double start = 36000.0 + 3600.0 * runs_++;
    console::ScriptedClock clock(start);
    journal::Journal journal(clock, files, [this] { return std::time_t{1'798'200'000} + runs_; });
    run::RunModel model;
    model.addObserver(journal);
    model.chooseSession(session);
    for (std::size_t i = 0; i < cars.size(); ++i) {
      model.changeIdentifier(static_cast<int>(i) + 1, cars[i].identifier);
    }
    model.start(clock.clockSeconds());
    std::vector<std::pair<double, int>> presses;
    for (std::size_t i = 0; i < cars.size(); ++i) {
      if (cars[i].laps.empty()) continue;
      double at = start + 1.0 + 0.01 * static_cast<double>(i);
      presses.emplace_back(at, static_cast<int>(i) + 1);
      for (const double lap : cars[i].laps) presses.emplace_back(at += lap, static_cast<int>(i) + 1);
    }
    std::sort(presses.begin(), presses.end());
    for (const auto& [at, car] : presses) {
      clock.set(at);
      model.press(car, clock.clockSeconds());
    }
    if (finished) {
      clock.set(presses.back().first + 5);
      model.finish(clock.clockSeconds());
    }
    model.removeObserver(journal);
    // The writer made its journal in the working directory; the secretary collects it.
    const auto made = std::find_if(files.files.begin(), files.files.end(), [](const auto& f) {
      return f.first.find('/') == std::string::npos;
    });
    if (made == files.files.end()) return;
    std::string text = made->second;
    files.files.erase(made);
    if (!note.empty()) text += "# run: " + note + "\n";
    files.files["day/" + file] = text;
  }

  system::MemoryFileSystem files;

 private:
  int runs_ = 0;
};

}  // namespace korvelin::testing
