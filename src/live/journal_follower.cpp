#include "live/journal_follower.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "journal/decisions_file.hpp"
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
    : files_(&files), directories_(std::move(directories)) {
  reader_.addObserver(updater_);
}

std::string JournalFollower::date() const { return journal::journalNameDate(name_); }

const std::string& JournalFollower::csv() const {
  if (csvStale_) {
    csv_ = journal::lapTableCsv(shown());
    csvStale_ = false;
  }
  return csv_;
}

namespace {

// The bytes before the place a follower reads on from that must be as it read them: a journal
// replaced by another, or written again, differs there.
constexpr std::size_t kCheckedBytes = 64;

std::string lastBytesOf(std::string_view text) {
  return std::string(text.substr(text.size() > kCheckedBytes ? text.size() - kCheckedBytes : 0));
}

}  // namespace

bool JournalFollower::readFromStart(const std::string& path, const std::string& name,
                                    std::string* error) {
  std::string text;
  system::FileFailure failure = system::FileFailure::kNone;
  // A journal that cannot be read just now (being replaced, a passing fault, a file that
  // only has a journal's name) gives way to the one written before it.
  if (!files_->readFile(path, journal::kMaxJournalBytes, &text, &failure)) {
    *error = name + ": " + std::string(system::fileFailureMessage(failure));
    return false;
  }
  // The same reader as every later part goes through: a line still being written waits.
  journal::JournalReader reader;
  journal::JournalError bad;
  if (reader.take(text, &bad) != journal::JournalReader::Taken::kRead) {
    *error = name + ":" + std::to_string(bad.line) + ": " + bad.message;
    return false;
  }
  if (!reader.started()) {
    reader.finish(&bad);  // words why: empty, or no start yet
    *error = name + ":" + std::to_string(bad.line) + ": " + bad.message;
    return false;
  }
  path_ = path;
  name_ = name;
  takeReader(std::move(reader));
  readable_ = true;
  read_ = text.size();
  lastBytes_ = lastBytesOf(text);
  ++readsFromStart_;
  csvStale_ = true;
  return true;
}

bool JournalFollower::readOn(bool* changed) {
  if (!readable_ || read_ > journal::kMaxJournalBytes) return false;
  const std::size_t checked = lastBytes_.size();
  const std::uint64_t from = read_ - checked;
  std::string text;
  system::FileFailure failure = system::FileFailure::kNone;
  if (!files_->readFileFrom(path_, from, journal::kMaxJournalBytes - from, &text, &failure) ||
      text.size() < checked || text.compare(0, checked, lastBytes_) != 0) {
    return false;
  }
  const std::string_view added = std::string_view(text).substr(checked);
  *changed = false;
  if (added.empty()) return true;
  journal::JournalError bad;
  const int lines = reader_.lines();
  if (reader_.take(added, &bad) != journal::JournalReader::Taken::kRead) {
    // Spent: the journal is read from its start, which words the fault if there is one.
    readable_ = false;
    return false;
  }
  read_ += added.size();
  lastBytes_ = lastBytesOf(text);
  // Only the start of a line in writing changes nothing yet.
  *changed = reader_.lines() != lines;
  csvStale_ = csvStale_ || *changed;
  return true;
}

void JournalFollower::takeReader(journal::JournalReader reader) {
  reader_ = std::move(reader);
  updater_.reset();
  reader_.addObserver(updater_);
}

const standings::Standings& JournalFollower::standings() {
  if (!coming_) return updater_.standings(reader_.run().model, decisions_);
  if (comingStale_) {
    comingStandings_ = standings::comingStandings(comingRun_.model);
    comingStale_ = false;
  }
  return comingStandings_;
}

void JournalFollower::forgetJournal() {
  path_.clear();
  readable_ = false;
}

void JournalFollower::followJournal(std::string path) {
  told_ = true;
  if (path == named_ && !coming_) return;
  named_ = std::move(path);
  // Read afresh: the coming session, or another journal, was shown until now.
  coming_ = false;
  forgetJournal();
  csvStale_ = true;
}

void JournalFollower::showComing(const run::SetUp& setUp) {
  told_ = true;
  coming_ = true;
  named_.clear();
  forgetJournal();
  name_.clear();
  error_.clear();
  comingRun_ = journal::JournalRun{};
  run::RunModel& model = comingRun_.model;
  model.chooseUnits(setUp.units);
  model.changeTrackLength(setUp.trackLength);
  for (int car = 1; car <= run::kCars; ++car) model.changeIdentifier(car, setUp.identifier(car));
  model.chooseSession(setUp.session);
  comingStale_ = true;
  csvStale_ = true;
}

bool JournalFollower::look() {
  const bool journal = lookAtJournals();
  const bool decided = lookAtDecisions();
  return journal || decided;
}

const decisions::Decisions& JournalFollower::decisions() const {
  static const decisions::Decisions kNone;
  return coming_ ? kNone : decisions_;
}

bool JournalFollower::lookAtDecisions() {
  const std::string journal = coming_ ? std::string() : path_;
  const std::string file = decisions::decisionsPath(journal);
  const std::optional<std::int64_t> written =
      journal.empty() ? std::nullopt : files_->lastWriteTime(file);
  if (journal == decisionsOf_ && written == decisionsWritten_) return false;
  decisions::Decisions read;
  std::string error;
  // A file being written or mended may not read for a moment: the decisions shown stay until
  // it does, and the next change of the folder looks again.
  if (written && !journal::readDecisionsFile(*files_, journal, &read, &error)) return false;
  decisionsOf_ = journal;
  decisionsWritten_ = written;
  const bool changed = read.all() != decisions_.all();
  decisions_ = std::move(read);
  if (changed) updater_.reset();
  return changed;
}

bool JournalFollower::lookAtJournals() {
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
    // The journal shown has gone: the run shown is none, as before any journal.
    forgetJournal();
    name_.clear();
    error_.clear();
    takeReader(journal::JournalReader());
    csvStale_ = true;
    return true;
  }
  std::string firstError;
  for (const Candidate& candidate : candidates) {
    if (candidate.path == path_) {
      bool changed = false;
      if (readOn(&changed)) {
        error_.clear();
        return changed;
      }
    }
    std::string error;
    if (readFromStart(candidate.path, fileNameOf(candidate.path), &error)) {
      error_.clear();
      return true;
    }
    if (firstError.empty()) firstError = error;
  }
  // Nothing can be read: what is shown stays, under its own name.
  error_ = firstError;
  return false;
}

}  // namespace korvelin::live
