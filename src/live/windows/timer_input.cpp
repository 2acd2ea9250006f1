// The timer's lines on Windows: standard input is an anonymous pipe, which cannot be read
// asynchronously, so a thread of its own blocks in ReadFile and posts each line to the
// io_context, where everything else of the program runs.
#include "live/timer_input.hpp"

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

#include <boost/asio/post.hpp>

namespace korvelin::live {
namespace {

namespace asio = boost::asio;

// What the reading thread shares with the program; it outlives the reader.
struct Shared {
  asio::io_context& io;
  HANDLE input;
  std::function<void(const std::string&)> line;
  std::atomic<bool> stopping{false};
};

void readLines(const std::shared_ptr<Shared>& shared) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(shared->input, buffer, sizeof buffer, &count, nullptr) || count == 0) return;
    if (shared->stopping) return;
    takeLines(pending, std::string_view(buffer, count), [&shared](const std::string& text) {
      asio::post(shared->io, [shared, text] {
        if (!shared->stopping) shared->line(text);
      });
    });
  }
}

class ThreadInput final : public TimerInput {
 public:
  explicit ThreadInput(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {
    // The thread blocks in its read until the timer writes or ends; the process's end takes
    // it with it, so it is never waited for.
    std::thread([shared = shared_] { readLines(shared); }).detach();
  }
  ~ThreadInput() override { shared_->stopping = true; }

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace

std::unique_ptr<TimerInput> readTimerInput(asio::io_context& io,
                                           std::function<void(const std::string&)> line,
                                           std::string* error) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    *error = "cannot read standard input: error " + std::to_string(GetLastError());
    return nullptr;
  }
  auto shared = std::shared_ptr<Shared>(new Shared{io, input, std::move(line)});
  return std::make_unique<ThreadInput>(std::move(shared));
}

}  // namespace korvelin::live
