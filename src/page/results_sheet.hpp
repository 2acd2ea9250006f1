// The results sheet of `korvelin --results`: the standings page as one static file, the final
// standings inside it.
#pragma once

#include <string>

#include "decisions/decisions.hpp"
#include "run/run.hpp"

namespace korvelin::page {

/// What the sheet shows beside the run.
struct SheetOptions {
  std::string title;   ///< The event, class or heat; empty for none.
  bool marks = false;  ///< The operator's suspect-lap marks, left out of a sheet for the public.
  /// Race control's decisions on the run, applied to its classification; none when null.
  const decisions::Decisions* decisions = nullptr;
};

/// The sheet of run, read from the journal named journalName (its file name, which dates it):
/// the standings and each car's laps written in the HTML itself, readable without its script,
/// which adds the charts and the taps.
std::string resultsSheet(const run::RunModel& run, const std::string& journalName,
                         const SheetOptions& options = {});

}  // namespace korvelin::page
