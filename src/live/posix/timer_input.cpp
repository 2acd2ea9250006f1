// The timer's lines on Unix: standard input, a pipe, read by the io_context like any socket.
#include "live/timer_input.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <boost/asio/posix/stream_descriptor.hpp>

namespace korvelin::live {
namespace {

namespace asio = boost::asio;

class PipeInput final : public TimerInput {
 public:
  PipeInput(asio::io_context& io, int descriptor, std::function<void(const std::string&)> line)
      : descriptor_(io, descriptor), line_(std::move(line)) {
    read();
  }

 private:
  void read() {
    descriptor_.async_read_some(
        asio::buffer(buffer_), [this](const boost::system::error_code& error, std::size_t count) {
          if (error) return;  // the timer has ended, or this program is ending
          takeLines(pending_, std::string_view(buffer_.data(), count), line_);
          read();
        });
  }

  asio::posix::stream_descriptor descriptor_;
  std::function<void(const std::string&)> line_;
  std::array<char, 4096> buffer_{};
  std::string pending_;
};

}  // namespace

std::unique_ptr<TimerInput> readTimerInput(asio::io_context& io,
                                           std::function<void(const std::string&)> line,
                                           std::string* error) {
  // A copy of the descriptor, so that closing the reader leaves standard input as it was.
  const int descriptor = ::dup(STDIN_FILENO);
  if (descriptor < 0) {
    *error = std::string("cannot read standard input: ") + std::strerror(errno);
    return nullptr;
  }
  try {
    return std::make_unique<PipeInput>(io, descriptor, std::move(line));
  } catch (const boost::system::system_error& failure) {
    ::close(descriptor);
    *error = std::string("cannot read standard input: ") + failure.code().message();
    return nullptr;
  }
}

}  // namespace korvelin::live
