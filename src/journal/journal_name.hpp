// Reading a journal's file name, korvelin-journal-YYYYMMDD-HHMMSS[-N].txt, as the journal
// names its files: which journal is the newer, and the run's date.
#pragma once

#include <optional>
#include <string>

#include "console/timestamped_files.hpp"

namespace korvelin::journal {

/// The order of a journal's name among others: its date and time, then the number after a
/// name that was taken; nothing when name is no journal's.
std::optional<console::TimestampedName> journalNameOrder(const std::string& name);

/// The date in a journal's name as YYYY-MM-DD; empty when name is no journal's.
std::string journalNameDate(const std::string& name);

}  // namespace korvelin::journal
