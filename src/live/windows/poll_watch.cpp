// The directory watch on Windows: a look every tenth of a second. The journal's appends do
// not reliably raise a directory change notification before the file is closed, and the
// caller's look at an unchanged journal costs one directory listing.
#include <chrono>

#include <boost/asio/steady_timer.hpp>

#include "live/directory_watch.hpp"

namespace korvelin::live {
namespace {

namespace asio = boost::asio;

constexpr std::chrono::milliseconds kPollInterval{100};

class PollWatch final : public DirectoryWatch {
 public:
  PollWatch(asio::io_context& io, std::function<void()> changed)
      : timer_(io), changed_(std::move(changed)) {
    wait();
  }

 private:
  void wait() {
    timer_.expires_after(kPollInterval);
    timer_.async_wait([this](const boost::system::error_code& error) {
      if (error) return;
      changed_();
      wait();
    });
  }

  asio::steady_timer timer_;
  std::function<void()> changed_;
};

}  // namespace

std::unique_ptr<DirectoryWatch> watchDirectory(asio::io_context& io, const std::string&,
                                               std::function<void()> changed, std::string*) {
  return std::make_unique<PollWatch>(io, std::move(changed));
}

}  // namespace korvelin::live
