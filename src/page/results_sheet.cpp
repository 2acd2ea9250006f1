#include "page/results_sheet.hpp"

#include "journal/journal_name.hpp"
#include "page/pages.hpp"
#include "page/standings_json.hpp"
#include "standings/standings.hpp"

namespace korvelin::page {

std::string resultsSheet(const run::RunModel& run, const std::string& journalName) {
  const standings::Standings standings = standings::computeStandings(run);
  const std::string name = journalName.substr(journalName.find_last_of("/\\") + 1);
  // The sheet's moment is the run's end: its elapsed time is the run's length.
  const float clock = run.finished() ? run.finishClock() : run.startClock();
  return resultsPage(standingsJson(standings, {name, journal::journalNameDate(name), clock}));
}

}  // namespace korvelin::page
