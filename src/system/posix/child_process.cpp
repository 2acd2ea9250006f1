// Child processes on Unix: posix_spawn with the input and the output on non-blocking pipes,
// in a process group of its own so that the terminal's signals reach only the timer.
#include "system/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace korvelin::system {
namespace {

class PosixChild final : public ChildProcess {
 public:
  PosixChild(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}

  ~PosixChild() override {
    if (running()) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    if (input_ >= 0) ::close(input_);
    ::close(output_);
  }

  void giveInput(std::string_view text) override {
    if (input_ < 0) return;
    unsent_ += text;
    if (unsent_.empty()) return;
    // A program that stopped reading makes the write raise SIGPIPE, which would end the timer:
    // blocked here, the write fails with EPIPE instead, and the signal is taken away unhandled.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    for (;;) {
      const ssize_t written = ::write(input_, unsent_.data(), unsent_.size());
      if (written >= 0) {
        unsent_.erase(0, static_cast<std::size_t>(written));
        if (unsent_.empty()) break;
        continue;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        ::close(input_);
        input_ = -1;
        unsent_.clear();
      }
      break;
    }
    const timespec noWait{0, 0};
    while (::sigtimedwait(&pipeSignal, nullptr, &noWait) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  std::string takeOutput() override {
    std::string text;
    char buffer[1024];
    for (;;) {
      const ssize_t count = ::read(output_, buffer, sizeof buffer);
      if (count > 0) {
        text.append(buffer, static_cast<std::size_t>(count));
        continue;
      }
      if (count < 0 && errno == EINTR) continue;
      break;  // nothing more now (EAGAIN), or the end
    }
    return text;
  }

  bool running() override {
    if (ended_) return false;
    int status = 0;
    const pid_t result = ::waitpid(pid_, &status, WNOHANG);
    if (result == pid_ || (result < 0 && errno == ECHILD)) ended_ = true;
    return !ended_;
  }

 private:
  pid_t pid_;
  int input_;
  int output_;
  std::string unsent_;  // what the input pipe could not take yet
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<ChildProcess> startChildProcess(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                std::string* error) {
  int pipe[2];
  int input[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  if (::pipe2(input, O_CLOEXEC) != 0) {
    *error = std::strerror(errno);
    ::close(pipe[0]);
    ::close(pipe[1]);
    return nullptr;
  }
  ::fcntl(pipe[0], F_SETFL, ::fcntl(pipe[0], F_GETFL) | O_NONBLOCK);
  ::fcntl(input[1], F_SETFL, ::fcntl(input[1], F_GETFL) | O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, the signal mask and dispositions of a fresh program: the timer
  // blocks signals outside its wait, which the child must not inherit.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> texts = arguments;
  texts.insert(texts.begin(), program);
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int result = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe[1]);
  ::close(input[0]);
  if (result != 0) {
    ::close(pipe[0]);
    ::close(input[1]);
    *error = std::strerror(result);
    return nullptr;
  }
  return std::make_unique<PosixChild>(pid, input[1], pipe[0]);
}

std::string programBeside(const std::string& name) {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return name;
  std::string self(path, static_cast<std::size_t>(length));
  const std::size_t slash = self.rfind('/');
  return self.substr(0, slash + 1) + name;
}

long currentProcessId() { return static_cast<long>(::getpid()); }

}  // namespace korvelin::system
