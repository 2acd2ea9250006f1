// A club's day read from its journals: the folder's journals matched to the programme's runs,
// each run's results, the next run's grid and each class's points, as the results secretary
// posts them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "meeting/programme.hpp"
#include "meeting/results.hpp"
#include "system/files.hpp"

namespace korvelin::meeting {

/// The runs of a day that have been held, as their journals tell.
struct Day {
  /// The results of the runs held (their journal finished by F10), in the programme's order.
  std::vector<RunResult> results;
  /// The journal each of results was read from, its file name.
  std::vector<std::string> journals;
  /// What the secretary should know: a journal that cannot be read, names no run of the day
  /// or holds a run still under way, a second journal of a run, a car of no class, a
  /// decisions file that cannot be read.
  std::vector<std::string> notes;

  /// The result of the run of that name; null while it has none.
  const RunResult* result(std::string_view run) const;
};

/// The run a journal's text names: its first note "# run: NAME"; empty for none.
std::string journalRunName(std::string_view text);

/// The day of programme from the journals in folder ("" for the working directory): each
/// journal holds the run that its note names, or else the run its file name names (without
/// ".txt"); of two journals of the same run, the later by name counts. Files that are no
/// journal are passed over. Each run is placed after race control's decisions in the decisions
/// file beside its journal; a run whose decisions file cannot be read is not counted, and
/// noted. Each class's competitors never on track in one of its runs are absent from it.
Day readDay(system::FileSystem& files, const std::string& folder, const Programme& programme);

/// The next run of the day: the one after the last of the programme with a result (a run
/// passed over without a journal stays behind); the first before any; null after the last.
const ProgrammeRun* nextRun(const Programme& programme, const Day& day);

/// Where the day stands for the page's heading: the run on track and the one after it.
struct DayHeading {
  std::string on;    ///< The run under way; empty between runs.
  std::string next;  ///< The run after it, or between runs the day's next; empty after the last.
};

/// The heading of the day when the run named underWay is on track (empty, or a name the
/// programme does not hold: none is): the run after it in the programme is next; between
/// runs the next is nextRun's.
DayHeading dayHeading(const Programme& programme, const Day& day, std::string_view underWay);

/// The day as plain text: each run held with its results and its classes' winners, the grid
/// of the next run by its rule, and each class's points after every scoring run; the notes
/// last. Lines end in LF.
std::string dayText(const Programme& programme, const Day& day);

}  // namespace korvelin::meeting
