#include "live/journal_follower.hpp"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <tuple>

#include "journal/journal_reader.hpp"
#include "journal/journal_name.hpp"
#include "journal/lap_table_csv.hpp"

namespace korvelin::live {
namespace {

namespace fs = std::filesystem;

fs::path directoryPath(const std::string& directory) {
  return directory.empty() ? fs::path(".")
                           : fs::path(std::u8string(directory.begin(), directory.end()));
}

// The newest journal's file name in directory; empty when there is none.
std::string newestJournal(const std::string& directory) {
  std::optional<std::tuple<std::string, int>> newestKey;
  std::string newest;
  std::error_code error;
  for (fs::directory_iterator it(directoryPath(directory), error), end; !error && it != end;
       it.increment(error)) {
    const std::u8string u8 = it->path().filename().u8string();
    const std::string name(u8.begin(), u8.end());
    if (const auto key = journal::journalNameOrder(name); key && (!newestKey || *key > *newestKey)) {
      newestKey = key;
      newest = name;
    }
  }
  return newest;
}

}  // namespace

JournalFollower::JournalFollower(std::string directory) : directory_(std::move(directory)) {}

std::string JournalFollower::date() const { return journal::journalNameDate(name_); }

bool JournalFollower::look() {
  const std::string newest = newestJournal(directory_);
  if (newest.empty()) {
    if (name_.empty()) return false;
    *this = JournalFollower(directory_);
    return true;
  }
  const fs::path path = directoryPath(directory_) / fs::path(std::u8string(newest.begin(), newest.end()));
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return false;
  const fs::file_time_type written = fs::last_write_time(path, error);
  if (newest == name_ && size == size_ && written == written_) return false;

  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  const bool changed = newest != name_ || text != text_;
  name_ = newest;
  size_ = size;
  written_ = written;
  if (!changed) return false;
  text_ = std::move(text);
  const journal::ReadOutcome outcome = journal::readJournal(text_);
  if (!outcome.run) {
    error_ = name_ + ":" + std::to_string(outcome.errorLine) + ": " + outcome.error;
    return true;
  }
  error_.clear();
  run_ = outcome.run->model;
  csv_ = journal::lapTableCsv(*outcome.run);
  return true;
}

}  // namespace korvelin::live
