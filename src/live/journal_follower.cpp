#include "live/journal_follower.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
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

JournalFollower::JournalFollower(system::FileSystem& files, std::vector<std::string> directories)
    : files_(&files), directories_(std::move(directories)) {}

std::string JournalFollower::date() const { return journal::journalNameDate(name_); }

const std::string& JournalFollower::csv() const {
  if (csvStale_) {
    csv_ = journal::lapTableCsv(journal_);
    csvStale_ = false;
  }
  return csv_;
}

void JournalFollower::followJournal(std::string path) {
  told_ = true;
  if (path == named_ && !coming_) return;
  named_ = std::move(path);
  // Read afresh: the coming session, or another journal, was shown until now.
  coming_ = false;
  path_.clear();
  text_.clear();
}

void JournalFollower::showComing(const run::SetUp& setUp) {
  told_ = true;
  coming_ = true;
  named_.clear();
  path_.clear();
  name_.clear();
  text_.clear();
  error_.clear();
  journal_ = journal::JournalRun{};
  run::RunModel& model = journal_.model;
  model.chooseUnits(setUp.units);
  model.changeTrackLength(setUp.trackLength);
  for (int car = 1; car <= run::kCars; ++car) model.changeIdentifier(car, setUp.identifier(car));
  model.chooseSession(setUp.session);
  csvStale_ = true;
}

bool JournalFollower::look() {
  // Every journal, the one written to last first; of equal times the newest name first. The
  // timer's own is the one candidate once the timer names it.
  struct Candidate {
    std::int64_t written;
    std::string path;
  };
  std::vector<Candidate> candidates;
  if (told_) {
    if (named_.empty()) return false;
    candidates.push_back({0, named_});
  }
  for (const std::string& directory : told_ ? std::vector<std::string>{} : directories_) {
    for (std::string& path : journal::journalsNewestFirst(*files_, directory)) {
      const std::optional<std::int64_t> written = files_->lastWriteTime(path);
      if (written) candidates.push_back({*written, std::move(path)});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.written > b.written; });
  if (candidates.empty()) {
    if (name_.empty()) return false;
    *this = JournalFollower(*files_, std::move(directories_));
    return true;
  }

  std::string firstError;
  for (const Candidate& candidate : candidates) {
    std::string text;
    system::FileFailure failure = system::FileFailure::kNone;
    const std::string name = fileNameOf(candidate.path);
    // A journal that cannot be read just now (being replaced, a passing fault, a file that
    // only has a journal's name) gives way to the one written before it.
    if (!files_->readFile(candidate.path, journal::kMaxJournalBytes, &text, &failure)) {
      if (firstError.empty()) {
        firstError = name + ": " + std::string(system::fileFailureMessage(failure));
      }
      continue;
    }
    if (candidate.path == path_ && text == text_) {
      error_.clear();
      return false;
    }
    journal::JournalRun run;
    journal::JournalError bad;
    if (!journal::readJournal(text, &run, &bad)) {
      if (firstError.empty()) {
        firstError = name + ":" + std::to_string(bad.line) + ": " + bad.message;
      }
      continue;
    }
    path_ = candidate.path;
    name_ = name;
    text_ = std::move(text);
    error_.clear();
    journal_ = std::move(run);
    csvStale_ = true;
    return true;
  }
  // Nothing can be read: what is shown stays, under its own name.
  error_ = firstError;
  return false;
}

}  // namespace korvelin::live
