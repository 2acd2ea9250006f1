#include "page/results_sheet.hpp"

#include "page/pages.hpp"
#include "page/standings_json.hpp"
#include "standings/standings.hpp"

namespace korvelin::page {

std::string journalDate(const std::string& journalName) {
  // korvelin-journal-YYYYMMDD-HHMMSS[-N].txt
  static constexpr std::string_view kPrefix = "korvelin-journal-";
  std::string name = journalName.substr(journalName.find_last_of("/\\") + 1);
  if (name.compare(0, kPrefix.size(), kPrefix) != 0 || name.size() < kPrefix.size() + 8) return {};
  const std::string stamp = name.substr(kPrefix.size(), 8);
  if (stamp.find_first_not_of("0123456789") != std::string::npos) return {};
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2);
}

std::string resultsSheet(const run::RunModel& run, const std::string& journalName) {
  const standings::Standings standings = standings::computeStandings(run);
  const std::string name = journalName.substr(journalName.find_last_of("/\\") + 1);
  // The sheet's moment is the run's end: its elapsed time is the run's length.
  const float clock = run.finished() ? run.finishClock() : run.startClock();
  return resultsPage(standingsJson(standings, {name, journalDate(name), clock}));
}

}  // namespace korvelin::page
