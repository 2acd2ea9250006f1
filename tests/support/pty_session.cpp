/*
 * Starts a program on a new pseudo-terminal, feeds its output to a terminal emulator and answers
 * questions about the screen that results. Output arrives only through readOnce, which the waiting
 * calls and a blocked send run; there is no reader thread, so rows, cursor and received bytes show
 * the state at the last read. A test therefore sends input and then waits for a condition before
 * it looks at the screen. A hang-up and the exit status, once noted, stay for the rest of the
 * session.
 */
#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace korvelin::e2e {

// libvterm takes plain C function pointers, so these are static and get the session back through
// the user pointer. They run inside vterm_input_write or vterm_screen_reset, on the stack of
// readOnce or of the constructor.
struct VTermCallbacks {
  // Returning 1 accepts the property; on 0 libvterm would not store the change.
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) session->altScreen_ = value->boolean != 0;
    return 1;
  }
  static void output(const char* bytes, std::size_t length, void* user) {
    // The emulator's answers to the program's queries go back as the terminal's input.
    auto* session = static_cast<PtySession*>(user);
    // The emulator is set up before forkpty opens the master, so until then there is no descriptor
    // to write to.
    if (session->master_ >= 0) (void)!write(session->master_, bytes, length);
  }
};

namespace {

bool (*gCurrentTestFailed)() = nullptr;

// A steady clock, so that a change of the system's time neither shortens nor stretches a deadline.
double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Encodes one code point in one to four bytes. U+20AC takes the third branch: 0xE0 | 2, 0x80 |
// 0x02 and 0x80 | 0x2C give E2 82 AC.
std::string utf8(std::uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// A default colour still carries a palette or RGB value besides its default flag, so the default
// test must come first; otherwise it would be reported as that value's kind.
int colourIndex(const VTermColor& colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // a direct RGB colour, which the program never asks for
}

}  // namespace

void setFailureCheck(bool (*currentTestFailed)()) { gCurrentTestFailed = currentTestFailed; }

PtySession::PtySession() : PtySession(Options{}) {}

// The emulator is complete before the fork, so the program's first bytes already have a screen to
// go to. The callbacks hold this object's address, which is why a session must stay where it was
// made.
PtySession::PtySession(Options options) : rows_(options.rows), columns_(options.columns) {
  if (options.directory.empty()) {
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvelin-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
  } else {
    directory_ = options.directory;
    ownsDirectory_ = false;
  }

  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VTermCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer and does not copy the table; it has to outlive every
  // session.
  static VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &VTermCallbacks::setTermProp;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Without an alternate buffer libvterm refuses the switch to it, and altScreen_ would never
  // become true.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  // An installed copy (the unpacked Debian package) can stand in for the built binary.
  const char* installed = std::getenv("KORVELIN_TEST_BINARY");
  // An empty variable counts as unset.
  const std::string binary =
      installed != nullptr && *installed != '\0' ? installed : KORVELIN_BINARY;

  // Passing the size to forkpty makes it right at the program's first query, with no SIGWINCH
  // during its start.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  // The child must leave this block only by execv or _exit: returning would run a second copy of
  // the tests, and exit would flush stdio buffers copied from the parent. 127 is the status shells
  // use for a command that could not be started.
  if (pid_ == 0) {
    if (chdir(directory_.c_str()) != 0) _exit(127);
    setenv("TERM", options.term.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // Programs that honour these two variables would prefer them to the terminal's actual size.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    // A state directory of the session's own, so that no journal another test left in the
    // user's own one is offered to go on with at start; a test may name another.
    setenv("XDG_STATE_HOME", (directory_ + "/.state").c_str(), 1);
    // Set last and with overwriting on, so an entry here wins over TERM, LC_ALL and XDG_STATE_HOME
    // above.
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    if (!options.command.empty()) {
      // execv wants pointers to writable strings and a null pointer at the end; the strings stay
      // in options. It does not search PATH, and the chdir has already happened, so a relative
      // command is resolved from the session's directory.
      std::vector<char*> argv;
      for (std::string& argument : options.command) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    std::vector<char*> argv = {const_cast<char*>("korvelin")};
    for (std::string& argument : options.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  // With a blocking master, send could wait for the program to read while the program waits for
  // its output to be read, and neither would move.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Stays negative where the kernel offers no pidfd; waitForExit then checks at short intervals
  // instead.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

// The order matters: the program is killed and reaped first so that it writes nothing more into
// the directory, and the log is written while the emulator it reads still exists. A status already
// collected means the pid may belong to another process by now, so no signal is sent.
PtySession::~PtySession() {
  if (!exitStatus_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  const bool failed = gCurrentTestFailed != nullptr && gCurrentTestFailed();
  if (failed) writeLog();
  if (pidfd_ >= 0) close(pidfd_);
  if (master_ >= 0) close(master_);
  master_ = -1;
  vterm_free(vt_);
  if (!failed && ownsDirectory_) {
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

void PtySession::writeLog() const {
  const std::string path = directory_ + "/session.log";
  std::ofstream log(path);
  log << "screen (" << rows_ << "x" << columns_ << ", cursor " << cursorRow() << ","
      << cursorColumn() << (cursorVisible_ ? " visible" : " hidden")
      << (altScreen_ ? ", alternate screen" : "") << "):\n"
      << screenText() << "\nbytes received:\n";
  // Each escape sequence starts a new line and other control bytes appear as hex: ESC [ 2 J CR
  // becomes \e[2J\x0d. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
  for (unsigned char c : received_) {
    if (c == 0x1b) {
      log << "\n\\e";
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      log << escaped;
    } else {
      log << c;
    }
  }
  log << "\n";
  std::fprintf(stderr, "pseudo-terminal session log: %s\n", path.c_str());
}

// Repeats until all bytes are written, since a terminal may take only part of them.
void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // The input queue is full. Reading output for up to 10 ms lets a program that is stuck
      // writing get on and take its input.
      readOnce(10);
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

// Strips the modifiers in whatever order they come, then looks up the bare name. xterm's parameter
// is the modifier bits plus 1: "Ctrl+Shift+F1" gives 4 | 1 = 5, so m is "6" and the result is ESC
// [1;6P.
std::string PtySession::keyBytes(std::string_view name) {
  int mods = 0;
  for (;;) {
    if (name.rfind("Shift+", 0) == 0) {
      mods |= 1;
      name.remove_prefix(6);
    } else if (name.rfind("Alt+", 0) == 0) {
      mods |= 2;
      name.remove_prefix(4);
    } else if (name.rfind("Ctrl+", 0) == 0) {
      mods |= 4;
      name.remove_prefix(5);
    } else {
      break;
    }
  }
  const std::string m = mods ? std::to_string(mods + 1) : "";
  struct Letter {
    const char* name;
    char final;
    bool ss3;
  };
  for (const Letter& k :
       {Letter{"F1", 'P', true}, Letter{"F2", 'Q', true}, Letter{"F3", 'R', true},
        Letter{"F4", 'S', true}, Letter{"Up", 'A', false}, Letter{"Down", 'B', false},
        Letter{"Right", 'C', false}, Letter{"Left", 'D', false}, Letter{"Home", 'H', false},
        Letter{"End", 'F', false}}) {
    if (name == k.name) {
      // With a modifier F1 to F4 also take the ESC [ form, as the ESC O form has no room for a
      // parameter.
      if (mods) return "\x1b[1;" + m + k.final;
      return std::string(k.ss3 ? "\x1bO" : "\x1b[") + k.final;
    }
  }
  struct Tilde {
    const char* name;
    int number;
  };
  for (const Tilde& k :
       {Tilde{"F5", 15}, Tilde{"F6", 17}, Tilde{"F7", 18}, Tilde{"F8", 19}, Tilde{"F9", 20},
        Tilde{"F10", 21}, Tilde{"F11", 23}, Tilde{"F12", 24}, Tilde{"Insert", 2},
        Tilde{"Delete", 3}, Tilde{"PageUp", 5}, Tilde{"PageDown", 6}}) {
    // "Delete" gives ESC [3~ and "Shift+Delete" ESC [3;2~.
    if (name == k.name) return "\x1b[" + std::to_string(k.number) + (mods ? ";" + m : "") + "~";
  }
  if (name == "Enter") return "\r";
  if (name == "Esc") return "\x1b";
  if (name == "Backspace") return "\x7f";
  if (name == "Tab") return "\t";
  throw std::invalid_argument("no such key: " + std::string(name));
}

void PtySession::sendKey(std::string_view name) { send(keyBytes(name)); }

// True only when bytes arrived, so calling it with 0 until it is false empties the terminal. The
// same bytes go to received_ and to the emulator, which keeps the two in step.
bool PtySession::readOnce(int timeoutMs) {
  if (hangUp_) return false;
  pollfd fd{master_, POLLIN, 0};
  const int ready = poll(&fd, 1, timeoutMs);
  if (ready <= 0) return false;
  char buffer[8192];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) {
    received_.append(buffer, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    return true;
  }
  // On Linux, reading the master fails with EIO once the program's side is closed, which counts as
  // the end here.
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) hangUp_ = true;  // the program closed it
  return false;
}

// Takes in all waiting output before each test, so condition judges the newest screen. A hang-up
// ends the wait early, after one last test.
bool PtySession::waitUntil(const std::function<bool()>& condition, double timeoutSeconds) {
  const double deadline = now() + timeoutSeconds;
  for (;;) {
    while (readOnce(0)) {
    }
    if (condition()) return true;
    const double left = deadline - now();
    if (left <= 0 || hangUp_) return condition();
    // The added millisecond rounds up: with 0.4 ms left, a timeout of 0 would make the loop spin.
    readOnce(static_cast<int>(left * 1000) + 1);
  }
}

bool PtySession::waitForRow(int row, std::string_view text, double timeoutSeconds) {
  return waitUntil([&] { return rowTrimmed(row) == text; }, timeoutSeconds);
}

bool PtySession::waitForRowContaining(int row, std::string_view text, double timeoutSeconds) {
  return waitUntil([&] { return rowText(row).find(text) != std::string::npos; }, timeoutSeconds);
}

void PtySession::drain(double seconds) {
  waitUntil([] { return false; }, seconds);
}

CellView PtySession::cell(int row, int column) const {
  // Callers count rows and columns from 1, libvterm from 0.
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  CellView view;
  view.text = c.chars[0] == 0 ? " " : utf8(c.chars[0]);
  view.foreground = colourIndex(c.fg);
  view.background = colourIndex(c.bg);
  view.bold = c.attrs.bold != 0;
  view.reverse = c.attrs.reverse != 0;
  return view;
}

std::string PtySession::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) text += cell(row, c).text;
  return text;
}

std::string PtySession::rowTrimmed(int row) const {
  std::string text = rowText(row);
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string PtySession::screenText() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", r);
    text += number + rowText(r) + "|\n";
  }
  return text;
}

int PtySession::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtySession::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// The emulator and the kernel's size change before anything more is read, so what the program
// redraws is interpreted at the new size.
void PtySession::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the terminal's foreground process group: the program.
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::sendSignal(int signal) { kill(pid_, signal); }

// Clearing master_ keeps the destructor from closing the descriptor twice, and hangUp_ stops
// further reads.
void PtySession::closeTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  hangUp_ = true;
}

// Keeps reading while it waits, because a program blocked on a full terminal could not end. The
// status is stored, since a process can be reaped only once.
std::optional<int> PtySession::waitForExit(double timeoutSeconds) {
  if (exitStatus_) return exitStatus_;
  const double deadline = now() + timeoutSeconds;
  for (;;) {
    while (readOnce(0)) {
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Bytes written between the last read and the program's end may still be waiting.
      while (readOnce(0)) {
      }
      if (WIFSIGNALED(status)) terminatingSignal_ = WTERMSIG(status);
      // A program killed by SIGTERM, 15, gives 143.
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitStatus_;
    }
    const double left = deadline - now();
    if (left <= 0) return std::nullopt;
    // Wake up for output or for the end of the program (its pidfd becomes readable).
    pollfd fds[2] = {{hangUp_ ? -1 : master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
    if (hangUp_ && pidfd_ < 0) fds[1].fd = -1;
    // Without a pidfd nothing wakes the poll when the program ends, so waitpid gets another try at
    // least every 50 ms.
    const int timeoutMs = pidfd_ >= 0 ? static_cast<int>(left * 1000) + 1
                                      : std::min(50, static_cast<int>(left * 1000) + 1);
    // A hang-up must be read too: readOnce then sets hangUp_, and the next round leaves out the
    // master, which would otherwise wake the poll at once every time.
    if (poll(fds, 2, timeoutMs) > 0 && (fds[0].revents & (POLLIN | POLLHUP))) readOnce(0);
  }
}

termios PtySession::terminalModes() const {
  // The master side reads the modes the program set on its side of the terminal.
  termios modes{};
  if (master_ < 0 || tcgetattr(master_, &modes) != 0) {
    throw std::runtime_error("the terminal is closed");
  }
  return modes;
}

double PtySession::cpuSeconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks; the fields after it are plain.
  const std::size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  // Skipping the parenthesis and the blank lands on field 3, the process state, so the count
  // starts there; fields 14 and 15 are user and system time in clock ticks.
  std::istringstream fields(all.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  // At 100 ticks a second, 120 user and 30 system ticks make 1.5 seconds.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace korvelin::e2e
