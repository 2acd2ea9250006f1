// The directory watch on Linux: one inotify descriptor, read when the io_context says it is
// readable.
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <boost/asio/posix/stream_descriptor.hpp>

#include "live/directory_watch.hpp"

namespace korvelin::live {
namespace {

namespace asio = boost::asio;

class InotifyWatch final : public DirectoryWatch {
 public:
  // The descriptor passes to descriptor_, which closes it when the watch is destroyed.
  InotifyWatch(asio::io_context& io, int descriptor, std::function<void()> changed)
      : descriptor_(io, descriptor), changed_(std::move(changed)) {
    wait();
  }

 private:
  void wait() {
    descriptor_.async_wait(asio::posix::stream_descriptor::wait_read,
                           [this](const boost::system::error_code& error) {
                             // Destroying the watch cancels the wait, and this handler may then
                             // run after the object is gone, so it must return before touching a
                             // member.
                             if (error) return;
                             // Emptying the queue before the callback matters: a change made while
                             // changed_ runs leaves the descriptor readable and ends the next wait
                             // at once. Drained afterwards, that change would be lost.
                             drain();
                             changed_();
                             wait();
                           });
  }

  // Reads every event queued; what they were does not matter.
  void drain() {
    alignas(inotify_event) std::array<char, 4096> events;
    // Needs the descriptor to be non-blocking: once the queue is empty, read fails with EAGAIN and
    // the loop ends, where a blocking read would stall the io_context's thread.
    while (::read(descriptor_.native_handle(), events.data(), events.size()) > 0) {
    }
  }

  asio::posix::stream_descriptor descriptor_;
  std::function<void()> changed_;
};

}  // namespace

std::unique_ptr<DirectoryWatch> watchDirectory(asio::io_context& io, const std::string& directory,
                                               std::function<void()> changed, std::string* error) {
  const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor < 0) {
    *error = std::string("cannot watch for changes: ") + std::strerror(errno);
    return nullptr;
  }
  // IN_MODIFY reports writes to a file that stays open; the two move events cover files renamed
  // into or out of the directory.
  constexpr std::uint32_t kEvents =
      IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
  if (::inotify_add_watch(descriptor, directory.empty() ? "." : directory.c_str(), kEvents) < 0) {
    *error = "cannot watch " + (directory.empty() ? std::string(".") : directory) + ": " +
             std::strerror(errno);
    ::close(descriptor);
    return nullptr;
  }
  return std::make_unique<InotifyWatch>(io, descriptor, std::move(changed));
}

}  // namespace korvelin::live
