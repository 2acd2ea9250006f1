// Reading a journal's file name, korvelin-journal-YYYYMMDD-HHMMSS[-N].txt, as the journal
// names its files: which journal is the newer, and the run's date.
#pragma once

#include <optional>
#include <string>

#include "system/timestamped_files.hpp"

namespace korvelin::journal {

/// The order of a journal's name among others: its date and time, then the number after a
/// name that was taken; nothing when name is no journal's.
std::optional<system::TimestampedName> journalNameOrder(const std::string& name);

/// The date in a journal's name as YYYY-MM-DD; empty when name is no journal's.
std::string journalNameDate(const std::string& name);

/// The date and time in the name of the journal at path, as the operator reads them:
/// "24.12.2026 10:00:00" for .../korvelin-journal-20261224-100000.txt (or its "-2" ...);
/// empty when the name is no journal's.
std::string journalStartText(const std::string& path);

}  // namespace korvelin::journal
