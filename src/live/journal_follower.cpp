#include "live/journal_follower.hpp"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <tuple>

#include "journal/journal_reader.hpp"
#include "journal/lap_table_csv.hpp"
#include "page/results_sheet.hpp"

namespace korvelin::live {
namespace {

namespace fs = std::filesystem;

// The order of journal names: their date and time, then the number after a taken name.
std::optional<std::tuple<std::string, int>> journalNameKey(const std::string& name) {
  static constexpr std::string_view kPrefix = "korvelin-journal-";
  static constexpr std::string_view kSuffix = ".txt";
  static constexpr std::size_t kStampLength = 15;  // YYYYMMDD-HHMMSS
  if (name.size() < kPrefix.size() + kStampLength + kSuffix.size() ||
      name.compare(0, kPrefix.size(), kPrefix) != 0 ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
    return std::nullopt;
  }
  const std::string stamp = name.substr(kPrefix.size(), kStampLength);
  std::string rest = name.substr(kPrefix.size() + kStampLength);
  rest.resize(rest.size() - kSuffix.size());
  int number = 1;
  if (!rest.empty()) {
    if (rest[0] != '-' || rest.size() < 2 || rest.size() > 6) return std::nullopt;
    number = 0;
    for (std::size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
      number = number * 10 + (rest[i] - '0');
    }
  }
  return std::make_tuple(stamp, number);
}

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
    if (const auto key = journalNameKey(name); key && (!newestKey || *key > *newestKey)) {
      newestKey = key;
      newest = name;
    }
  }
  return newest;
}

}  // namespace

JournalFollower::JournalFollower(std::string directory) : directory_(std::move(directory)) {}

std::string JournalFollower::date() const { return page::journalDate(name_); }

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
