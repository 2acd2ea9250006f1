#include "console/posix/fatal_signals.hpp"

#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

namespace korvelin::console {
namespace {

// Every signal whose default action ends the process, except the stop signals (handled as a
// request to end, with the rescue report) and SIGPIPE and SIGXFSZ (blocked around each file
// write, so that the write fails instead); the real-time signals are added at run time.
constexpr int kFatalSignals[] = {
    SIGABRT,   SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP, SIGSYS,
    SIGXCPU,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

int gFd = -1;
termios gShellModes{};

char gRestoreBytes[512];
std::size_t gRestoreLength = 0;

// The handlers are taken only for signals still at their default action: one ignored since
// the program started stays ignored, and a sanitizer's own handler stays in place.
bool gTaken[NSIG] = {};
struct sigaction gPrevious[NSIG];

// Large enough for the handler's frame with any processor's extended register state.
alignas(16) char gAlternateStack[64 * 1024];
bool gOwnStack = false;
stack_t gPreviousStack{};

template <typename F>
void forEachFatalSignal(F f) {
  for (int signal : kFatalSignals) f(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) f(signal);
}

int appendRestoreByte(int c) {
  if (gRestoreLength < sizeof gRestoreBytes) gRestoreBytes[gRestoreLength++] = static_cast<char>(c);
  return c;
}

void appendCapability(const char* name) {
  const char* text = tigetstr(const_cast<char*>(name));
  // Through tputs, so that a padding mark such as "$<2>" becomes what the terminal expects.
  if (text != nullptr && text != reinterpret_cast<const char*>(-1)) {
    tputs(text, 1, appendRestoreByte);
  }
}

extern "C" void onFatalSignal(int signal) {
  const char* bytes = gRestoreBytes;
  std::size_t left = gRestoreLength;
  while (left > 0) {
    const ssize_t n = write(gFd, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  if (gFd >= 0) tcsetattr(gFd, TCSANOW, &gShellModes);

  // SA_RESETHAND has already put the default action back; unblocked, the signal raised again
  // ends the process here. A fault signal that still came back would fault again on return.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

}  // namespace

void saveShellModes(int fd) { gFd = tcgetattr(fd, &gShellModes) == 0 ? fd : -1; }

void armFatalSignals() {
  // What curses itself sends when it ends: the normal attributes and colours, the keypad back
  // in its normal mode, the cursor shown, the normal screen. Without a separate screen, a new
  // line keeps the shell's prompt off the program's last row.
  gRestoreLength = 0;
  appendCapability("sgr0");
  appendCapability("op");
  appendCapability("rmkx");
  appendCapability("cnorm");
  const char* exitScreen = tigetstr(const_cast<char*>("rmcup"));
  if (exitScreen != nullptr && exitScreen != reinterpret_cast<const char*>(-1)) {
    appendCapability("rmcup");
  } else {
    appendRestoreByte('\r');
    appendRestoreByte('\n');
  }

  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t ours{};
    ours.ss_sp = gAlternateStack;
    ours.ss_size = sizeof gAlternateStack;
    gOwnStack = sigaltstack(&ours, &gPreviousStack) == 0;
  }

  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigfillset(&action.sa_mask);
  forEachFatalSignal([&](int signal) {
    struct sigaction previous {};
    gTaken[signal] = sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL &&
                     (previous.sa_flags & SA_SIGINFO) == 0 &&
                     sigaction(signal, &action, &gPrevious[signal]) == 0;
  });
}

void disarmFatalSignals() {
  forEachFatalSignal([](int signal) {
    if (gTaken[signal]) sigaction(signal, &gPrevious[signal], nullptr);
    gTaken[signal] = false;
  });
  if (gOwnStack) sigaltstack(&gPreviousStack, nullptr);
  gOwnStack = false;
}

}  // namespace korvelin::console
