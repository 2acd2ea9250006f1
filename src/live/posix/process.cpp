// The process on Linux: SIGPIPE ignored, the descriptor limit raised, and the parent watched
// through a pidfd, which becomes readable when the process ends.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <boost/asio/posix/stream_descriptor.hpp>

#include "live/process.hpp"

namespace korvelin::live {
namespace {

namespace asio = boost::asio;

class PidfdWatch final : public ParentWatch {
 public:
  PidfdWatch(asio::io_context& io, int descriptor, std::function<void()> ended)
      : descriptor_(io, descriptor), ended_(std::move(ended)) {
    // Waits once and is not renewed, since a pidfd stays readable after the process ends; ended_
    // therefore runs at most once. Destroying the watch cancels the wait, and the error keeps the
    // handler off the destroyed object.
    descriptor_.async_wait(asio::posix::stream_descriptor::wait_read,
                           [this](const boost::system::error_code& error) {
                             if (!error) ended_();
                           });
  }

 private:
  asio::posix::stream_descriptor descriptor_;
  std::function<void()> ended_;
};

}  // namespace

void prepareProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  rlimit limit{};
  // A process may raise its soft limit up to the hard one without privilege: with 1024 and 4096 it
  // gets 4096. If either call fails, the old limit stays.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::unique_ptr<ParentWatch> watchParent(asio::io_context& io, long pid,
                                         std::function<void()> ended, std::string* error) {
  // A pid that no longer exists fails here. Once open, the descriptor stays tied to that process,
  // even if its number is reused.
  const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (descriptor < 0) {
    *error = "cannot watch process " + std::to_string(pid) + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<PidfdWatch>(io, descriptor, std::move(ended));
}

}  // namespace korvelin::live
