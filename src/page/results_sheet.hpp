// The results sheet of `korvelin --results`: the standings page as one static file, the final
// standings inside it.
#pragma once

#include <string>

#include "run/run.hpp"

namespace korvelin::page {

/// The sheet of run, read from the journal named journalName (its file name, which dates it).
std::string resultsSheet(const run::RunModel& run, const std::string& journalName);

}  // namespace korvelin::page
