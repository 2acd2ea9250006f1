// korvelin-live started for a test in a folder of its own, and a plain HTTP client over
// loopback sockets to talk to it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvelin::support {

/// A journal's first lines: the header, the set-up with two named cars and the start at 10:00.
inline std::string journalOpening() {
  std::string empty = "\"";
  for (int i = 0; i < 12; ++i) empty += "\\x00";
  empty += "\"";
  std::string text = "korvelin-journal 1\n10:00:00.00 setup metric 0.75 \"Kart 14     \" \"Blue 7      \"";
  for (int car = 3; car <= 8; ++car) text += " " + empty;
  return text + "\n10:00:00.00 start 36000\n";
}

/// The journal line of a car's event ("press", "pit-in", "pit-out") at clock (seconds of the
/// day).
inline std::string carLine(const char* event, int car, double clock) {
  char line[96];
  const int seconds = static_cast<int>(clock);
  std::snprintf(line, sizeof line, "%02d:%02d:%02d.%02d %s %d %.2f\n", seconds / 3600,
                seconds / 60 % 60, seconds % 60, static_cast<int>((clock - seconds) * 100) % 100,
                event, car, clock);
  return line;
}

/// The journal line of a press of car at clock (seconds of the day).
inline std::string pressLine(int car, double clock) { return carLine("press", car, clock); }

inline void appendTo(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

/// korvelin-live in a folder, on a port the system picked; ended when the test is.
class LiveProcess {
 public:
  LiveProcess(const std::string& program, const std::filesystem::path& directory,
              std::vector<std::string> options = {}) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      // A state directory of its own, which it follows besides the folder.
      ::setenv("XDG_STATE_HOME", (directory / ".state").c_str(), 1);
      std::vector<std::string> texts = {program, "--port", "0", "--bind", "127.0.0.1"};
      texts.insert(texts.end(), options.begin(), options.end());
      texts.push_back(directory.string());
      std::vector<char*> argv;
      for (auto& text : texts) argv.push_back(text.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The one line it prints once it listens: Live: http://127.0.0.1:PORT/
    std::string line;
    char ch = 0;
    while (::read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    line_ = line;
    const std::size_t colon = line.rfind(':');
    if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
    // With the RMonitor feed, its line comes next: RMonitor: 127.0.0.1:PORT
    if (std::find(options.begin(), options.end(), "--rmonitor=0") != options.end()) {
      std::string feed;
      while (::read(out[0], &ch, 1) == 1 && ch != '\n') feed += ch;
      if (feed.rfind("RMonitor: ", 0) == 0) feedPort_ = std::atoi(feed.c_str() + feed.rfind(':') + 1);
    }
    ::close(out[0]);
  }
  ~LiveProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  LiveProcess(const LiveProcess&) = delete;
  LiveProcess& operator=(const LiveProcess&) = delete;

  int port() const { return port_; }
  /// The RMonitor feed's port, when started with --rmonitor=0; 0 otherwise.
  int feedPort() const { return feedPort_; }
  pid_t pid() const { return pid_; }
  const std::string& line() const { return line_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int feedPort_ = 0;
  std::string line_;
};

/// A connection to 127.0.0.1:port, from source (another loopback address, such as 127.0.0.2,
/// for a second client) when given; every read gives up after timeout.
class Connection {
 public:
  explicit Connection(int port, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
                      const char* source = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (source != nullptr) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      ::inet_pton(AF_INET, source, &from.sin_addr);
      ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
    }
    timeval limit{static_cast<time_t>(timeout.count() / 1000),
                  static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }

  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  /// Reads what arrives until the peer closes or the timeout; closed() tells which.
  std::string readAll() {
    std::string text;
    char buffer[65536];
    for (;;) {
      const ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
      if (count > 0) {
        text.append(buffer, static_cast<std::size_t>(count));
        continue;
      }
      closed_ = count == 0 || errno == ECONNRESET;
      return text;
    }
  }

  /// Reads until text holds needle (after from), the peer closes or the timeout; closed()
  /// tells whether it closed.
  bool readUntil(std::string& text, const std::string& needle, std::size_t from = 0) {
    char buffer[65536];
    while (text.find(needle, from) == std::string::npos) {
      const ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
      if (count <= 0) {
        closed_ = count == 0 || errno == ECONNRESET;
        return false;
      }
      text.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
  }

  bool closed() const { return closed_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

/// A response taken apart: its status, its header block and its body.
struct Response {
  int status = 0;
  std::string headers;
  std::string body;
  std::string header(const std::string& name) const {
    const std::string lead = "\r\n" + name + ": ";
    const std::size_t at = headers.find(lead);
    if (at == std::string::npos) return {};
    const std::size_t start = at + lead.size();
    return headers.substr(start, headers.find("\r\n", start) - start);
  }
};

inline Response parseResponse(const std::string& text) {
  Response response;
  if (text.size() > 12 && text.compare(0, 5, "HTTP/") == 0) response.status = std::atoi(text.c_str() + 9);
  const std::size_t end = text.find("\r\n\r\n");
  response.headers = text.substr(0, end == std::string::npos ? text.size() : end + 2);
  if (end != std::string::npos) response.body = text.substr(end + 4);
  return response;
}

/// One request on a connection of its own (from source, when given), which the server is
/// asked to close after it.
inline Response request(int port, const std::string& method, const std::string& target,
                        const std::string& extraHeaders = {}, const char* source = nullptr) {
  Connection connection(port, std::chrono::milliseconds(5000), source);
  connection.send(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                  extraHeaders + "\r\n");
  return parseResponse(connection.readAll());
}

}  // namespace korvelin::support
