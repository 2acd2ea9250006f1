// A signal that ends the program at once still gives the terminal back, and the program dies
// by that signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/system_terminal.hpp"
#include "e2e/session_steps.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

// What xterm-256color's terminfo entry gives for sgr0, op, rmkx, cnorm and rmcup: the
// attributes and colours reset, the keypad's normal mode, the cursor shown, the normal screen.
constexpr std::string_view kRestoreBytes =
    "\x1b(B\x1b[m"
    "\x1b[39;49m"
    "\x1b[?1l\x1b>"
    "\x1b[?12l\x1b[?25h"
    "\x1b[?1049l\x1b[23;0;0t";

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature. That test is nested
// because a compiler without __has_feature could not parse the call in a shared condition.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Signals whose default action ends a process; SIGKILL is absent because no program can catch it.
// glibc works out SIGRTMIN and SIGRTMAX at run time, so the list is built by a function.
std::vector<int> fatalSignals() {
  return {SIGABRT, SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS, SIGXCPU,  SIGUSR1,
          SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR, SIGRTMIN, SIGRTMAX};
}

// Gives the name without its prefix, SIGSEGV as "SEGV". The real-time signals are handled first
// because sigabbrev_np has no names for them. The result also becomes part of a test name, where
// GoogleTest takes only letters, digits and underscores.
std::string signalName(int signal) {
  if (signal == SIGRTMIN) return "RTMIN";
  if (signal == SIGRTMAX) return "RTMAX";
  const char* name = sigabbrev_np(signal);
  return name != nullptr ? name : std::to_string(signal);
}

enum class Moment { MainMenu, DuringARun };

struct FatalSignalCase {
  int signal;
  Moment moment;
};

void PrintTo(const FatalSignalCase& c, std::ostream* out) {
  *out << signalName(c.signal)
       << (c.moment == Moment::MainMenu ? " on the main menu" : " in a run");
}

// A core dump of every case would only slow the tests down.
void withoutCoreDumps() {
  // Only the soft limit is lowered. Child processes inherit it, so this has to run before they are
  // started.
  rlimit limit{};
  getrlimit(RLIMIT_CORE, &limit);
  limit.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &limit);
}

class FatalSignalE2e : public ::testing::TestWithParam<FatalSignalCase> {
 protected:
  static void SetUpTestSuite() { withoutCoreDumps(); }
};

TEST_P(FatalSignalE2e, GivesTheTerminalBackAndDiesByTheSignal) {
  const auto [signal, moment] = GetParam();
  if (kAddressSanitizer && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE)) {
    GTEST_SKIP() << "AddressSanitizer's own handler takes SIG" << signalName(signal)
                 << " (it reports and exits even for a kill), so the program leaves it alone";
  }
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  if (moment == Moment::DuringARun) {
    ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
    ASSERT_NO_FATAL_FAILURE(startRun(session));
    session.sendKey("F1");
    ASSERT_TRUE(waitForRunningLap(session, 4, 6, 0)) << session.screenText();
  }
  // Proves that the terminal really was taken over; without this, the checks after the signal
  // could pass on a terminal that had never been changed.
  ASSERT_TRUE(session.altScreen());
  ASSERT_EQ(session.terminalModes().c_lflag & (ICANON | ECHO), 0u);
  // Marks where the output stood before the signal, so that earlier output cannot satisfy the
  // check for the restoring bytes.
  const std::size_t before = session.received().size();

  session.sendSignal(signal);
  ASSERT_TRUE(session.waitForExit().has_value()) << signalName(signal);

  // An ordinary exit does not pass, whatever its status: the parent must see death by this very
  // signal.
  EXPECT_EQ(session.terminatingSignal(), signal) << signalName(signal);
  const termios modes = session.terminalModes();
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG});
  EXPECT_EQ(modes.c_iflag & ICRNL, tcflag_t{ICRNL});
  EXPECT_EQ(modes.c_oflag & (OPOST | ONLCR), tcflag_t{OPOST | ONLCR});
  // The restoring bytes must come last; anything written after them could disturb the screen that
  // was just given back.
  EXPECT_TRUE(session.received().substr(before).ends_with(kRestoreBytes)) << signalName(signal);
  EXPECT_FALSE(session.altScreen());
  EXPECT_TRUE(session.cursorVisible());
}

// Pairs each signal with both moments: 18 signals give 36 cases.
std::vector<FatalSignalCase> cases() {
  std::vector<FatalSignalCase> all;
  for (Moment moment : {Moment::MainMenu, Moment::DuringARun}) {
    for (int signal : fatalSignals()) all.push_back({signal, moment});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignalE2e, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<FatalSignalCase>& info) {
                           return signalName(info.param.signal) +
                                  (info.param.moment == Moment::MainMenu ? "_MainMenu"
                                                                         : "_DuringARun");
                         });

// Real faults, raised by the program's own instructions rather than sent from outside, in a
// child that has taken over a pseudo-terminal with the program's terminal code.
volatile bool gDeeper = true;
// Being volatile, these values are unknown to the compiler, so the division by zero is carried out
// at run time instead of being folded or dropped.
volatile int gDividend = 7;
volatile int gZero = 0;

// Reading frame after the inner call returns keeps this from becoming a loop by tail-call
// elimination. Each call holds at least 512 bytes, so a stack of 8 MiB is used up within 16,384
// calls.
int overflowTheStack(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return gDeeper ? overflowTheStack(depth + 1) + frame[0] : 0;
}

struct Fault {
  const char* name;
  int signal;
  void (*raise)();
};

// The signals are those of x86, where an integer division by zero raises SIGFPE and __builtin_trap
// runs an illegal instruction.
const Fault kFaults[] = {
    {"a stack overflow", SIGSEGV, [] { overflowTheStack(0); }},
    {"a division by zero", SIGFPE, [] { gZero = gDividend / gZero; }},
    {"a trap instruction", SIGILL, [] { __builtin_trap(); }},
};

TEST(FatalFaultE2e, RealFaultsGiveTheTerminalBackAndDieByTheirSignal) {
  withoutCoreDumps();
  for (const Fault& fault : kFaults) {
    if (kAddressSanitizer && fault.signal != SIGILL) continue;  // its own report, as above
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    // The child runs the fault without exec, with terminal still alive, so no destructor has
    // restored the modes beforehand. _exit(0) is reached only if the fault did not end the
    // process, and the parent's signal check then fails.
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      auto terminal = console::openSystemTerminal();
      fault.raise();
      _exit(0);
    }
    std::string received;
    for (;;) {
      pollfd fd{master, POLLIN, 0};
      // The ten seconds limit each silence, not the whole run. A child killed here dies by
      // SIGKILL, which matches no entry of kFaults.
      if (poll(&fd, 1, 10'000) <= 0) {
        kill(pid, SIGKILL);  // it hangs: the status below tells
        break;
      }
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO: the child's side is closed
      received.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == fault.signal)
        << fault.name << ": status " << status;
    // The master side reports the modes of the pair even after the child is gone, so it stays open
    // until they have been read.
    termios modes{};
    ASSERT_EQ(tcgetattr(master, &modes), 0);
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), tcflag_t{ICANON | ECHO}) << fault.name;
    EXPECT_TRUE(received.ends_with(kRestoreBytes)) << fault.name;
    close(master);
  }
}

}  // namespace
}  // namespace korvelin::e2e
