#include "journal/journal_name.hpp"

#include "journal/journal.hpp"

namespace korvelin::journal {

std::optional<console::TimestampedName> journalNameOrder(const std::string& name) {
  return console::readTimestampedName(name, kJournalNamePrefix);
}

std::string journalNameDate(const std::string& name) {
  const auto order = journalNameOrder(name);
  if (!order) return {};
  const std::string& stamp = order->stamp;
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2);
}

}  // namespace korvelin::journal
