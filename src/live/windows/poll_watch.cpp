// The directory watch on Windows: a look every tenth of a second at the size and the last
// write time of each file in the folder, which calls back only when one of them, or the set
// of names, differs from the look before. The journal's appends do not reliably raise a
// directory change notification before the file is closed, and a folder's listing may show
// an open file's old size; the attributes asked of each file by its name are its own.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "live/directory_watch.hpp"

namespace korvelin::live {
namespace {

namespace asio = boost::asio;

constexpr std::chrono::milliseconds kPollInterval{100};

// A file as a look sees it.
struct Seen {
  std::wstring name;
  std::uint64_t size = 0;
  std::uint64_t written = 0;
  bool operator==(const Seen&) const = default;
};

std::wstring wideOf(const std::string& text) {
  if (text.empty()) return L".";
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// Every file of the folder, in the listing's order, with its size and write time.
std::vector<Seen> lookAt(const std::wstring& folder) {
  std::vector<Seen> seen;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return seen;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    Seen one{found.cFileName};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW((folder + L"\\" + one.name).c_str(), GetFileExInfoStandard, &data)) {
      one.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      one.written = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                    data.ftLastWriteTime.dwLowDateTime;
    }
    seen.push_back(std::move(one));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return seen;
}

class PollWatch final : public DirectoryWatch {
 public:
  PollWatch(asio::io_context& io, std::wstring folder, std::function<void()> changed)
      : timer_(io), folder_(std::move(folder)), changed_(std::move(changed)), seen_(lookAt(folder_)) {
    wait();
  }

 private:
  void wait() {
    timer_.expires_after(kPollInterval);
    timer_.async_wait([this](const boost::system::error_code& error) {
      if (error) return;
      std::vector<Seen> now = lookAt(folder_);
      if (now != seen_) {
        seen_ = std::move(now);
        changed_();
      }
      wait();
    });
  }

  asio::steady_timer timer_;
  std::wstring folder_;
  std::function<void()> changed_;
  std::vector<Seen> seen_;
};

}  // namespace

std::unique_ptr<DirectoryWatch> watchDirectory(asio::io_context& io, const std::string& directory,
                                               std::function<void()> changed, std::string*) {
  return std::make_unique<PollWatch>(io, wideOf(directory), std::move(changed));
}

}  // namespace korvelin::live
