#include "journal/journal.hpp"

#include <filesystem>
#include <system_error>

#include "journal/journal_format.hpp"

namespace korvelin::journal {
namespace {

constexpr int kMaxNameTries = 100;
// The widest notice that fits the row it is shown on.
constexpr std::size_t kNoticeWidth = 79;
// Row 2 stays blank under the header line on every screen of the program.
constexpr int kNoticeRow = 2;

bool makeDirectoriesOnDisk(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  return !error && std::filesystem::is_directory(directory, error);
}

std::string fittedNotice(const std::string& lead, const std::string& path) {
  if (lead.size() + path.size() <= kNoticeWidth) return lead + path;
  const std::size_t room = kNoticeWidth - lead.size() - 3;
  return lead + "..." + path.substr(path.size() - room);
}

}  // namespace

std::string journalFileName(const std::tm& local) {
  char name[64];
  std::strftime(name, sizeof name, "korvelin-journal-%Y%m%d-%H%M%S.txt", &local);
  return name;
}

Journal::Journal(console::Console& console, std::string fallbackDirectory, JournalFiles files)
    : console_(console),
      fallbackDirectory_(std::move(fallbackDirectory)),
      files_(std::move(files)) {
  if (!files_.makeDirectories) files_.makeDirectories = makeDirectoriesOnDisk;
}

std::unique_ptr<console::AppendFile> Journal::createIn(const std::string& directory,
                                                       const std::tm& local, std::string& path,
                                                       console::FileFailure& failure) {
  std::string base = journalFileName(local);
  base.erase(base.size() - 4);  // ".txt"
  const std::string prefix = directory.empty() ? std::string() : directory + "/";
  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    path = prefix + base + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".txt";
    auto file = files_.create(path, failure);
    // A journal of the same second, an earlier run's, is never replaced.
    if (file || failure != console::FileFailure::kExists) return file;
  }
  return nullptr;
}

void Journal::runStarted(const run::RunModel& run) {
  // The journal of the run before stays as the record of that run, complete on the disk.
  sync();
  file_.reset();
  path_.clear();
  unsynced_ = false;

  const std::time_t now = files_.now();
  const std::tm local = *std::localtime(&now);
  console::FileFailure failure = console::FileFailure::kNone;
  std::string path;
  auto file = createIn("", local, path, failure);
  bool elsewhere = false;
  if (!file && !fallbackDirectory_.empty()) {
    // A working directory that takes no file (read-only, full, gone): the state directory.
    console::FileFailure fallbackFailure = console::FileFailure::kNone;
    if (files_.makeDirectories(fallbackDirectory_)) {
      file = createIn(fallbackDirectory_, local, path, fallbackFailure);
      elsewhere = file != nullptr;
    }
  }
  if (!file) {
    notice_ = "Journal not created: " + std::string(console::fileFailureMessage(failure)) +
              " - the laps stay in memory";
    return;
  }
  file_ = std::move(file);
  path_ = path;
  if (elsewhere) notice_ = fittedNotice("Journal: ", path_);

  const run::SetUp& setUp = run.setUp();
  std::string fields = std::string(unitsField(setUp.units)) + " " + numberField(setUp.trackLength);
  for (int car = 1; car <= run::kCars; ++car) fields += " " + quotedField(setUp.identifier(car));
  fields += " " + sessionFields(setUp.session);
  // The set-up and the start go in one write, so that a journal never holds one without the
  // other.
  const float start = run.startClock();
  append(headerLine() + eventLine(start, event::kSetup, fields) +
         eventLine(start, event::kStart, numberField(start)));
}

void Journal::carPressed(const run::RunModel&, int car, float clock) {
  append(eventLine(clock, event::kPress, std::to_string(car) + " " + numberField(clock)));
}

void Journal::pressWithdrawn(const run::RunModel&, int car, float clock) {
  append(eventLine(console_.clockSeconds(), event::kWithdraw,
                   std::to_string(car) + " " + numberField(clock)));
}

void Journal::runFinished(const run::RunModel& run) {
  const float clock = run.finishClock();
  append(eventLine(clock, event::kFinish, numberField(clock)));
}

void Journal::identifierChanged(const run::RunModel& run, int car) {
  append(eventLine(console_.clockSeconds(), event::kName,
                   std::to_string(car) + " " + quotedField(run.setUp().identifier(car))));
}

void Journal::trackLengthChanged(const run::RunModel& run) {
  append(eventLine(console_.clockSeconds(), event::kTrack, numberField(run.setUp().trackLength)));
}

void Journal::reportSaved(const std::string& name) {
  append(eventLine(console_.clockSeconds(), event::kSaved, quotedField(name)));
}

void Journal::programQuit() {
  append(eventLine(console_.clockSeconds(), event::kQuit));
  sync();
}

bool Journal::continueJournal(const std::string& path, bool tornLastLine) {
  console::FileFailure failure = console::FileFailure::kNone;
  file_ = files_.open(path, failure);
  if (!file_) {
    notice_ = "Journal stopped: " + std::string(console::fileFailureMessage(failure)) +
              " - the laps stay in memory";
    return false;
  }
  path_ = path;
  const float clock = console_.clockSeconds();
  // Appended as it stands, the cut-off line would run into the next one and make a line that
  // might even read as an event.
  append((tornLastLine ? "\n" + eventLine(clock, event::kTorn) : std::string()) +
         eventLine(clock, event::kResumed));
  return file_ != nullptr;
}

void Journal::append(const std::string& line) {
  if (!file_) return;
  const console::FileFailure failure = file_->append(line);
  if (failure != console::FileFailure::kNone) {
    stop(failure);
    return;
  }
  unsynced_ = true;
}

void Journal::sync() {
  if (!file_ || !unsynced_) return;
  unsynced_ = false;
  ++syncs_;
  const console::FileFailure failure = file_->sync();
  if (failure != console::FileFailure::kNone) stop(failure);
}

void Journal::stop(console::FileFailure failure) {
  file_.reset();
  notice_ = "Journal stopped: " + std::string(console::fileFailureMessage(failure)) +
            " - the laps stay in memory, key 8 saves them";
  if (notice_.size() > kNoticeWidth) notice_.resize(kNoticeWidth);
}

std::string Journal::takeNotice() {
  std::string notice = std::move(notice_);
  notice_.clear();
  return notice;
}

void Journal::beforeBlocking() {
  sync();
  if (notice_.empty()) return;
  console_.screen().putText(kNoticeRow, 1, takeNotice());
}

}  // namespace korvelin::journal
