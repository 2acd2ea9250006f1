/*
 * Runs one program to its end as a child process and captures its output and exit status, with
 * small helpers that read a file, find a run's journal and split text. The state directory is
 * settled before the fork, the child redirects its streams and then calls exec, and the parent
 * drains both pipes before it reaps the child. That order matters: a child blocked on a full pipe
 * would not end, so waiting first could hang.
 */
#include "e2e/command.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace korvelin::e2e {

std::string CommandResult::describe() const {
  std::ostringstream text;
  text << "$ " << commandLine << "\nexit status " << status << "\nstandard output:\n"
       << out << "\nstandard error:\n"
       << err << "\n";
  return text.str();
}

CommandResult runCommand(const std::vector<std::string>& argv, const std::string& directory,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  if (argv.empty()) throw std::invalid_argument("runCommand needs a program");
  CommandResult result;
  // The state directory of this run alone; one made here goes with the run.
  std::string ownState;
  // Made absolute because the child changes into directory first; a relative path would then be
  // resolved from the wrong place.
  std::string state =
      directory.empty() ? std::string() : (std::filesystem::absolute(directory) / ".state").string();
  if (directory.empty()) {
    ownState = (std::filesystem::temp_directory_path() / "korvelin-command-XXXXXX").string();
    if (mkdtemp(ownState.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    state = ownState;
  }
  // Cleans up on return and on a throw alike. It refers to ownState, which must therefore be
  // declared before it; _exit and a successful exec skip destructors, so the child leaves the
  // directory in place.
  struct Removal {
    const std::string& path;
    ~Removal() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  } removal{ownState};
  for (const std::string& arg : argv) {
    if (!result.commandLine.empty()) result.commandLine += ' ';
    result.commandLine += arg;
  }

  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(errPipe[0]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent's write ends must be closed, or the pipes would never report end of file and the
  // loop below would not finish.
  close(outPipe[1]);
  close(errPipe[1]);

  // Both pipes are read together, so that a command that fills one of them never stalls.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // poll ignores a negative descriptor, which is how a finished pipe drops out. A hang-up sets
      // revents as well, and read then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path onlyJournal(const std::filesystem::path& directory) {
  std::filesystem::path found;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind("korvelin-journal-", 0) == 0) {
      found = entry.path();
      ++count;
    }
  }
  return count == 1 ? found : std::filesystem::path();
}

// Only one carriage return is dropped from each line, and a final newline adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace korvelin::e2e
