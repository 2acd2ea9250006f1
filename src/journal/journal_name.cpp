/*
 * Checks a file name against the journal prefix and cuts the date and time out of its stamp by
 * fixed positions, giving empty text for other names.
 */
#include "journal/journal_name.hpp"

#include "journal/journal.hpp"

namespace korvelin::journal {

std::optional<system::TimestampedName> journalNameOrder(const std::string& name) {
  return system::readTimestampedName(name, kJournalNamePrefix);
}

std::string journalNameDate(const std::string& name) {
  const auto order = journalNameOrder(name);
  if (!order) return {};
  const std::string& stamp = order->stamp;
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2);
}

std::string journalStartText(const std::string& path) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare file name is
  // taken whole.
  const auto order = journalNameOrder(path.substr(path.find_last_of("/\\") + 1));
  if (!order) return {};
  const std::string& s = order->stamp;  // YYYYMMDD-HHMMSS
  return s.substr(6, 2) + "." + s.substr(4, 2) + "." + s.substr(0, 4) + " " + s.substr(9, 2) +
         ":" + s.substr(11, 2) + ":" + s.substr(13, 2);
}

}  // namespace korvelin::journal
