// The only file that talks to ncurses. Input does not go through ncurses at all: the bytes are
// read from standard input in the one wait and decoded by KeyDecoder, so that every terminal
// variant of a key is handled in one table and a lone ESC is told within KeyDecoder's delay.
#include "console/posix/ncurses_terminal.hpp"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "charset/cp437.hpp"
#include "console/input/key_decoder.hpp"
#include "console/posix/fatal_signals.hpp"
#include "console/screen.hpp"
#include "console/terminal_core.hpp"

namespace korvelin::console {
namespace {

volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gResized = 0;

constexpr std::array<int, 5> kStopSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH};

extern "C" void onSignal(int signal) {
  if (signal == SIGWINCH) {
    gResized = 1;
  } else if (gStopSignal == 0) {
    gStopSignal = signal;
  }
}

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// The PC palette's order (blue before red) against the curses one (red before blue).
constexpr std::array<short, 8> kPcToCurses = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                              COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                              COLOR_YELLOW, COLOR_WHITE};

}  // namespace

struct NcursesTerminal::State {
  enum class Colours { Sixteen, Eight, None };

  SCREEN* screen = nullptr;
  bool active = false;
  KeyDecoder decoder{true};
  double lastByte = 0;

  ShownScreen shown;
  bool tooSmall = false;
  bool cursorVisible = false;
  int cursorRow = 1;
  int cursorColumn = 1;
  int shownCursor = -1;  // what curs_set last got

  Colours colours = Colours::None;
  std::array<wchar_t, 256> glyphs{};

  struct sigaction previousActions[kStopSignals.size()]{};
  struct sigaction previousPipe {};
  sigset_t previousMask{};
  sigset_t waitMask{};

  std::array<short, 128> pairs{};  // colour pair of foreground + 16 * background; 0 = none yet
  short nextPair = 1;

  short pairFor(int fg, int bg);
  void drawCell(int row, int column, const Cell& cell);
  void drawAll();
  void placeCursor();
  void showSizeNotice();
  void checkSize();
  void handleResize();
  bool readWaiting(std::vector<DecodedKey>& decoded);
};

// Reads and decodes what standard input already holds, without waiting; false when nothing
// was there.
bool NcursesTerminal::State::readWaiting(std::vector<DecodedKey>& decoded) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0 || (input.revents & POLLIN) == 0) return false;
  char buffer[4096];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) return false;
  lastByte = monotonicSeconds();
  decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)), decoded);
  return true;
}

// Pairs are made as colour combinations first appear, so that terminals with few pairs (64 on
// an eight-colour xterm) still get every combination the program uses.
short NcursesTerminal::State::pairFor(int fg, int bg) {
  short& pair = pairs[static_cast<std::size_t>(fg + 16 * bg)];
  if (pair == 0 && nextPair < COLOR_PAIRS) {
    pair = nextPair++;
    init_pair(pair, static_cast<short>(kPcToCurses[fg & 7] + (fg & 8)), kPcToCurses[bg]);
  }
  return pair;
}

void NcursesTerminal::State::drawCell(int row, int column, const Cell& cell) {
  int fg = cell.attr & 15;
  const int bg = (cell.attr >> 4) & 7;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (colours == Colours::None) {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg >= 8) attrs |= A_BOLD;
  } else {
    if (colours == Colours::Eight && fg >= 8) {
      attrs |= A_BOLD;
      fg -= 8;
    }
    pair = pairFor(fg, bg);
  }
  const wchar_t text[2] = {glyphs[cell.ch], L'\0'};
  cchar_t cc{};
  setcchar(&cc, text, attrs, pair, nullptr);
  // Writing the bottom-right cell reports ERR on terminals that would scroll; it is drawn.
  mvwadd_wch(stdscr, row - 1, column - 1, &cc);
}

void NcursesTerminal::State::drawAll() {
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) drawCell(r, c, shown.cell(r, c));
  }
}

void NcursesTerminal::State::placeCursor() {
  const int wanted = cursorVisible && !tooSmall ? 1 : 0;
  if (wanted != shownCursor) {
    curs_set(wanted);
    shownCursor = wanted;
  }
  if (!tooSmall) wmove(stdscr, cursorRow - 1, cursorColumn - 1);
}

void NcursesTerminal::State::showSizeNotice() {
  werase(stdscr);
  const std::string notice = sizeNotice("a terminal", COLS, LINES);
  mvwaddstr(stdscr, 0, 0, notice.c_str());
}

void NcursesTerminal::State::checkSize() {
  tooSmall = tooSmallForScreen(COLS, LINES);
  clearok(curscr, TRUE);
  if (tooSmall) {
    showSizeNotice();
  } else {
    werase(stdscr);
    drawAll();
  }
  placeCursor();
  wrefresh(stdscr);
}

void NcursesTerminal::State::handleResize() {
  gResized = 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  checkSize();
}

NcursesTerminal::NcursesTerminal() : state_(std::make_unique<State>()) {
  State& s = *state_;

  // Wide characters need the locale's character set. With no locale set at all (a bare
  // environment, often over SSH) the terminal is taken to be UTF-8, as nearly all are.
  std::setlocale(LC_ALL, "");
  if (!localeIsUtf8()) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current != nullptr &&
        (std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0)) {
      std::setlocale(LC_CTYPE, "C.UTF-8");
    }
  }
  const bool utf8 = localeIsUtf8();
  s.decoder = KeyDecoder(utf8);

  // Signals are blocked except inside the one wait, so each one ends that wait and nothing
  // else is ever interrupted; the handlers only set flags. Installed before ncurses starts,
  // so that ncurses leaves these signals to us.
  sigset_t ours;
  sigemptyset(&ours);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kStopSignals[i], &action, &s.previousActions[i]);
    sigaddset(&ours, kStopSignals[i]);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &s.previousPipe);
  sigprocmask(SIG_BLOCK, &ours, &s.previousMask);
  s.waitMask = s.previousMask;
  for (int signal : kStopSignals) sigdelset(&s.waitMask, signal);

  const char* term = std::getenv("TERM");
  const std::string termName = term != nullptr ? term : "";
  auto refuse = [&s](const std::string& why) {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
      sigaction(kStopSignals[i], &s.previousActions[i], nullptr);
    }
    sigaction(SIGPIPE, &s.previousPipe, nullptr);
    sigprocmask(SIG_SETMASK, &s.previousMask, nullptr);
    throw std::runtime_error(why);
  };
  saveShellModes(STDOUT_FILENO);
  s.screen = newterm(nullptr, stdout, stdin);
  if (s.screen == nullptr) refuse("cannot use the terminal type '" + termName + "'");
  // Without cursor addressing (TERM=dumb, a printing terminal) nothing could be drawn where
  // it belongs, and the program would run blind.
  const char* cursorAddress = tigetstr(const_cast<char*>("cup"));
  if (cursorAddress == nullptr || cursorAddress == reinterpret_cast<const char*>(-1)) {
    endwin();
    delscreen(s.screen);
    s.screen = nullptr;
    refuse("the terminal type '" + termName +
           "' cannot place the cursor (its terminfo entry has no cursor addressing, cup)");
  }
  s.active = true;
  armFatalSignals();
  restoreAtTerminate(*this);

  // raw, not cbreak: Ctrl+C, Ctrl+Z, Ctrl+\ and Ctrl+S are keys of the program, never
  // signals or flow control.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  typeahead(-1);
  leaveok(stdscr, FALSE);

  if (has_colors() && start_color() == OK && COLOR_PAIRS > 1) {
    // Eight colours: the bright half of the palette is its dark half in bold.
    if (COLORS >= 16) {
      s.colours = State::Colours::Sixteen;
    } else if (COLORS >= 8) {
      s.colours = State::Colours::Eight;
    }
  }

  for (const std::string& capability : KeyDecoder::terminfoCapabilities()) {
    const char* bytes = tigetstr(const_cast<char*>(capability.c_str()));
    if (bytes != nullptr && bytes != reinterpret_cast<const char*>(-1)) {
      s.decoder.addTerminfoKey(capability, bytes);
    }
  }

  for (int b = 0; b < 256; ++b) {
    wchar_t glyph = static_cast<wchar_t>(charset::cp437ToUnicode(static_cast<std::uint8_t>(b)));
    if (!utf8) {
      // A glyph the locale's character set cannot show becomes a question mark.
      std::mbstate_t state{};
      char buffer[MB_LEN_MAX];
      if (b < 32 || std::wcrtomb(buffer, glyph, &state) == static_cast<std::size_t>(-1)) {
        glyph = b == 0 ? L' ' : (b < 127 && b >= 32 ? static_cast<wchar_t>(b) : L'?');
      }
    }
    s.glyphs[b] = glyph;
  }

  // The first screen sent is drawn whole, over whatever the terminal showed.
  s.shown.redrawAll();
  s.checkSize();
}

NcursesTerminal::~NcursesTerminal() { restore(); }

void NcursesTerminal::restore() {
  State& s = *state_;
  if (!s.active) return;
  s.active = false;
  curs_set(1);
  wattrset(stdscr, A_NORMAL);
  endwin();
  std::fflush(stdout);
  delscreen(s.screen);
  s.screen = nullptr;
  // The handlers go back; the signals stay blocked, so that one arriving now cannot cut
  // short what the program still does on its way out.
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], &s.previousActions[i], nullptr);
  }
  sigaction(SIGPIPE, &s.previousPipe, nullptr);
  disarmFatalSignals();
  forgetAtTerminate(*this);
}

void NcursesTerminal::present(const Screen& screen, bool cursorVisible) {
  State& s = *state_;
  if (!s.active) return;
  s.shown.update(screen, [&s](int row, int first, int last) {
    // While the terminal is too small only the copy follows the model; it is drawn whole
    // once the terminal is large enough again. Cells between the changed ones that did not
    // change cost nothing: curses sends only what differs from what it has sent.
    if (s.tooSmall) return;
    for (int c = first; c <= last; ++c) s.drawCell(row, c, s.shown.cell(row, c));
  });
  s.cursorVisible = cursorVisible;
  s.cursorRow = screen.cursorRow();
  s.cursorColumn = std::min(screen.cursorColumn(), Screen::kColumns);
  s.placeCursor();
  wrefresh(stdscr);
}

void NcursesTerminal::waitForInput(double timeoutSeconds, std::vector<Key>& keys) {
  State& s = *state_;
  if (!s.active) return;
  WaitDeadline deadline(timeoutSeconds, monotonicSeconds());
  std::vector<DecodedKey> decoded;
  const std::size_t before = keys.size();
  // Whether the terminal has stayed silent for the escape delay by the system's own timeout,
  // which holds also on a clock that stands still or steps back.
  bool silentForDelay = false;
  for (;;) {
    if (gStopSignal != 0) return;
    if (gResized != 0) s.handleResize();

    double now = monotonicSeconds();
    if (s.decoder.incomplete() &&
        (silentForDelay || now - s.lastByte >= KeyDecoder::kEscapeDelay)) {
      silentForDelay = false;
      // Bytes that came while the program was busy elsewhere continue the sequence: only a
      // terminal that stayed silent for the escape delay makes the ESC a key of its own, so
      // a function key whose bytes were split across two reads is never lost.
      if (!s.readWaiting(decoded)) s.decoder.flush(decoded);
      continue;
    }
    for (const DecodedKey& d : decoded) {
      if (d.refused) {
        beep();
      } else {
        keys.push_back(d.key);
      }
    }
    decoded.clear();
    if (keys.size() > before) return;

    // An ESC that may begin a sequence is settled even when the caller's time is up, so
    // that it never waits longer than the escape delay.
    double wait = 0;
    bool escapeWait = false;
    if (s.decoder.incomplete()) {
      // Past the caller's time the block is the ESC's own, never a look without waiting that
      // would come round again and again until the delay is over.
      const double escapeLeft = s.lastByte + KeyDecoder::kEscapeDelay - now;
      const double left = std::max(deadline.left(now), 0.0);
      escapeWait = left <= 0 || escapeLeft <= left;
      wait = std::max(escapeWait ? escapeLeft : left, 0.0);
    } else if (const std::optional<double> block = deadline.nextBlock(now)) {
      wait = *block;
    } else {
      return;
    }
    timespec limit{};
    const bool bounded = wait != std::numeric_limits<double>::infinity();
    if (bounded) {
      // Rounded up, so a wait never ends just before the moment it waits for; a look without
      // waiting stays a zero timeout, which the kernel answers without arming a timer.
      const auto nanos = wait > 0 ? static_cast<long long>(wait * 1e9) + 1 : 0;
      limit.tv_sec = static_cast<time_t>(nanos / 1'000'000'000);
      limit.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ppoll(&input, 1, bounded ? &limit : nullptr, &s.waitMask);
    if (ready < 0) {
      if (errno == EINTR) continue;
      gStopSignal = SIGHUP;
      return;
    }
    if (ready == 0) {
      deadline.ranOut(wait, now, monotonicSeconds());
      if (escapeWait) silentForDelay = true;
      continue;
    }
    if (input.revents & POLLNVAL) {
      gStopSignal = SIGHUP;
      return;
    }
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      s.lastByte = monotonicSeconds();
      s.decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)), decoded);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal went away: as a hang-up.
      gStopSignal = SIGHUP;
      return;
    }
  }
}

void NcursesTerminal::bell() {
  if (state_->active) beep();
}

bool NcursesTerminal::stopRequested() const { return gStopSignal != 0; }

int NcursesTerminal::stopExitStatus() const { return 128 + gStopSignal; }

bool standardStreamsAreTerminal() {
  return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
}

std::unique_ptr<SystemTerminal> openSystemTerminal() { return std::make_unique<NcursesTerminal>(); }

}  // namespace korvelin::console
