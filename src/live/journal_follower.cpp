#include "live/journal_follower.hpp"

#include <utility>
#include <vector>

#include "journal/journal.hpp"
#include "journal/journal_name.hpp"
#include "journal/lap_table_csv.hpp"

namespace korvelin::live {
namespace {

// The file name at the end of a path of either platform.
std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

JournalFollower::JournalFollower(system::FileSystem& files, std::string directory)
    : files_(&files), directory_(std::move(directory)) {}

std::string JournalFollower::date() const { return journal::journalNameDate(name_); }

const std::string& JournalFollower::csv() const {
  if (csvStale_) {
    csv_ = journal::lapTableCsv(journal_);
    csvStale_ = false;
  }
  return csv_;
}

bool JournalFollower::look() {
  const std::vector<std::string> journals = journal::journalsNewestFirst(*files_, directory_);
  if (journals.empty()) {
    if (name_.empty()) return false;
    *this = JournalFollower(*files_, directory_);
    return true;
  }
  const std::string& path = journals.front();
  std::string text;
  system::FileFailure failure = system::FileFailure::kNone;
  // A journal that cannot be read just now (being replaced by a new run's, a passing fault)
  // keeps the run shown until the next change.
  if (!files_->readFile(path, journal::kMaxJournalBytes, &text, &failure)) return false;
  const std::string name = fileNameOf(path);
  if (name == name_ && text == text_) return false;
  name_ = name;
  text_ = std::move(text);
  journal::JournalRun run;
  journal::JournalError bad;
  if (!journal::readJournal(text_, &run, &bad)) {
    error_ = name_ + ":" + std::to_string(bad.line) + ": " + bad.message;
    return true;
  }
  error_.clear();
  journal_ = std::move(run);
  csvStale_ = true;
  return true;
}

}  // namespace korvelin::live
