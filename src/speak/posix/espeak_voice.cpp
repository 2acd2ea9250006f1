// The voice on POSIX: the speech program (espeak-ng) started for each phrase as a child, so
// that its licence stays its own; its end is learnt from SIGCHLD, which wakes the loop.
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <boost/asio/signal_set.hpp>

#include "speak/system_voice.hpp"
#include "system/child_process.hpp"

namespace korvelin::speak {
namespace {

namespace asio = boost::asio;

// The full path of a program found on PATH (posix_spawn does not search it); the name as
// given when it holds a slash or is found nowhere.
std::string onPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t colon = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, colon - start) + "/" + name;
    std::error_code error;
    if (colon > start && std::filesystem::is_regular_file(candidate, error)) return candidate;
    start = colon + 1;
  }
  return name;
}

class ProgramVoice : public Voice {
 public:
  ProgramVoice(asio::io_context& io, std::string program, const VoiceOptions& options, std::function<void()> ended)
      : program_(std::move(program)), ended_(std::move(ended)), signal_(io, SIGCHLD) {
    if (!options.voice.empty()) options_.insert(options_.end(), {"-v", options.voice});
    if (options.rate != 0) options_.insert(options_.end(), {"-s", std::to_string(options.rate)});
    awaitEnd();
  }

  bool say(const std::string& phrase, std::string* error) override {
    std::vector<std::string> arguments = options_;
    arguments.push_back(phrase);
    child_ = system::startChildProcess(program_, arguments, error);
    return child_ != nullptr;
  }

  bool speaking() override { return child_ && child_->running(); }

 private:
  // Any child's end wakes the loop; only the voice's own is told.
  void awaitEnd() {
    signal_.async_wait([this](const boost::system::error_code& code, int) {
      if (code) return;
      if (child_ && !child_->running()) {
        child_.reset();
        ended_();
      }
      awaitEnd();
    });
  }

  std::string program_;
  std::vector<std::string> options_;
  std::function<void()> ended_;
  asio::signal_set signal_;
  std::unique_ptr<system::ChildProcess> child_;
};

}  // namespace

std::unique_ptr<Voice> openSystemVoice(asio::io_context& io, const VoiceOptions& options,
                                       std::function<void()> ended, std::string* error) {
  const std::string program = onPath(options.program);
  std::error_code missing;
  if (!std::filesystem::is_regular_file(program, missing)) {
    *error = "cannot find the speech program " + options.program;
    return nullptr;
  }
  return std::make_unique<ProgramVoice>(io, program, options, std::move(ended));
}

}  // namespace korvelin::speak
