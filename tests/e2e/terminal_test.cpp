// What only the real terminal shows: its size, signals, the way out, and key decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>

#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

const char* const kUnitsQuestion = "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??";
const char* const kMenuTop = "  PRESS KEY TO SELECT";
const char* const kMenuBottom = "  (9)                                    (ESC)  QUIT";

struct MenuSession : PtySession {
  MenuSession() {
    EXPECT_TRUE(waitForRow(10, kUnitsQuestion)) << screenText();
    send("m\r");
    EXPECT_TRUE(waitForRow(22, kMenuBottom)) << screenText();
  }
};

TEST(TerminalE2e, SmallTerminalShowsANoticeAndTheScreenComesBack) {
  PtySession session({.rows = 24, .columns = 80});
  ASSERT_TRUE(session.waitForRowContaining(1, "80x25")) << session.screenText();
  EXPECT_NE(session.rowText(1).find("80x24"), std::string::npos) << session.rowText(1);
  EXPECT_FALSE(session.cursorVisible());
  // The program goes on underneath: the units question is answered unseen.
  session.send("m\r");
  session.drain(0.2);
  EXPECT_NE(session.rowText(1).find("80x25"), std::string::npos);
  session.resize(25, 80);
  ASSERT_TRUE(session.waitForRow(22, kMenuBottom)) << session.screenText();
  EXPECT_EQ(session.rowTrimmed(13), kMenuTop);
  EXPECT_EQ(session.rowText(1).find("80x25"), std::string::npos) << session.rowText(1);
  // Too small again and back: the same screen, exactly.
  const std::string shown = session.screenText();
  session.resize(20, 70);
  ASSERT_TRUE(session.waitForRowContaining(1, "70x20")) << session.screenText();
  session.resize(25, 80);
  ASSERT_TRUE(session.waitForRow(22, kMenuBottom)) << session.screenText();
  EXPECT_EQ(session.screenText(), shown);
}

TEST(TerminalE2e, LargerTerminalShowsTheScreenAtTheTopLeft) {
  PtySession session({.rows = 30, .columns = 100});
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion)) << session.screenText();
  session.send("m\r");
  ASSERT_TRUE(session.waitForRow(22, kMenuBottom)) << session.screenText();
  for (int row : {23, 26, 30}) EXPECT_EQ(session.rowTrimmed(row), "") << row;
}

// On an eight-colour terminal the program's bright white is white in bold.
TEST(TerminalE2e, EightColourTerminalShowsBrightColoursInBold) {
  PtySession session({.term = "xterm"});
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion)) << session.screenText();
  const CellView c = session.cell(10, 3);
  EXPECT_EQ(c.text, "E");
  EXPECT_EQ(c.foreground, 7);
  EXPECT_EQ(c.background, 0);
  EXPECT_TRUE(c.bold);
}

// Every way the program is told to end from outside gives the terminal back.
TEST(TerminalE2e, SignalsRestoreTheTerminal) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    MenuSession session;
    ASSERT_TRUE(session.altScreen());
    session.sendSignal(signal);
    EXPECT_EQ(session.waitForExit(), 128 + signal) << strsignal(signal);
    EXPECT_FALSE(session.altScreen()) << strsignal(signal);
    EXPECT_TRUE(session.cursorVisible()) << strsignal(signal);
  }
}

TEST(TerminalE2e, SignalWhileAskingRestoresTheTerminal) {
  PtySession session;
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion)) << session.screenText();
  session.send("mixed");
  session.sendSignal(SIGTERM);
  EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
  EXPECT_FALSE(session.altScreen());
  EXPECT_TRUE(session.cursorVisible());
}

// A terminal window closed under the program: it hangs up, writes go nowhere, and the
// program ends without crashing or spinning.
TEST(TerminalE2e, ClosedTerminalEndsTheProgram) {
  MenuSession session;
  session.closeTerminal();
  EXPECT_EQ(session.waitForExit(), 128 + SIGHUP);
}

// Ctrl+C, Ctrl+Z, Ctrl+\ and Ctrl+S are keys: the program neither stops nor freezes.
TEST(TerminalE2e, ControlKeysAreOrdinaryKeys) {
  MenuSession session;
  session.send("\x03\x1a\x1c\x13");
  session.sendKey("Esc");
  ASSERT_TRUE(session.waitForRow(11, "  Really want to quit (Y/N)?")) << session.screenText();
  EXPECT_FALSE(session.exited());
}

TEST(TerminalE2e, LoneEscIsToldFromAnEscapeSequence) {
  MenuSession session;
  // Up and F11, each sent in one write, and an F5 sent in two: no ESC among them.
  session.sendKey("Up");
  session.sendKey("F11");
  session.send("\x1b");
  session.send("[15~");
  session.send("7");
  ASSERT_TRUE(session.waitForRow(10, "   Enter track length in kilometers?"))
      << session.screenText();
  session.send("\r");
  ASSERT_TRUE(session.waitUntil([&] { return session.rowTrimmed(10).empty(); }))
      << session.screenText();
  // ESC on its own is the ESC key.
  session.sendKey("Esc");
  ASSERT_TRUE(session.waitForRow(10, "  Has data been saved?")) << session.screenText();
}

// A lone ESC is settled soon after its byte: the quit question comes within about 100 ms, and
// bytes that follow after a longer pause are keys of their own, not the rest of a sequence.
TEST(TerminalE2e, LoneEscSettlesWithinItsShortDelay) {
  MenuSession session;
  // The quickest of three tries, so that a busy machine does not count against the delay.
  double quickest = 1e9;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto sent = std::chrono::steady_clock::now();
    session.send("\x1b");
    ASSERT_TRUE(session.waitForRow(11, "  Really want to quit (Y/N)?")) << session.screenText();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
    quickest = std::min(quickest, took.count());
    session.send("n\r");
    ASSERT_TRUE(session.waitUntil([&] { return session.rowTrimmed(11).empty(); }))
        << session.screenText();
  }
  EXPECT_LT(quickest, 0.1);

  // ESC, a pause, then "[A": the ESC key and two characters typed at the quit question, no
  // cursor key.
  session.send("\x1b");
  session.drain(0.15);
  session.send("[A");
  EXPECT_TRUE(session.waitForRow(11, "  Really want to quit (Y/N)? [A", 3)) << session.screenText();
}

// Shifted function keys arrive as one key each: typed as loose characters, "[1;2P" would
// spoil the number and bring "Redo from start".
TEST(TerminalE2e, ModifiedFunctionKeysAreNoLooseCharacters) {
  MenuSession session;
  session.send("7");
  ASSERT_TRUE(session.waitForRow(10, "   Enter track length in kilometers?"))
      << session.screenText();
  for (const char* key :
       {"Shift+F1", "Ctrl+F1", "Alt+F1", "Shift+F10", "Ctrl+F12", "Ctrl+Shift+F3"}) {
    session.sendKey(key);
  }
  session.send("\x1b[99;7~");  // a key no table knows: dropped whole
  session.send("2.5");
  ASSERT_TRUE(session.waitForRow(10, "   Enter track length in kilometers? 2.5"))
      << session.screenText();
  session.send("\r");
  ASSERT_TRUE(session.waitUntil([&] { return session.rowTrimmed(10).empty(); }))
      << session.screenText();
  EXPECT_EQ(session.rowTrimmed(12), "");
}

TEST(TerminalE2e, NonAsciiCharactersTypedAndShown) {
  PtySession session;
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion)) << session.screenText();
  session.send("\xc3\xa9\xe2\x96\x91\xe2\x82\xac!");  // é ░ € !
  ASSERT_TRUE(session.waitForRow(10, std::string(kUnitsQuestion) + " \xc3\xa9\xe2\x96\x91!"))
      << session.screenText();
}

// A terminal's report or a pasted control string, however long, never reaches the menu as
// keys: its letters would open the about page (A), the help (H) or lap timing (2).
TEST(TerminalE2e, TerminalStringsOnTheMainMenuAreNoKeys) {
  MenuSession session;
  std::string letters;
  while (letters.size() < 10 * 1024) letters += "AHCR2789 ahcr ";
  for (const std::string& string :
       {"\x1b]0;" + letters + "\a", "\x1bP" + letters + "\x1b\\", "\x1b_" + letters + "\x1b\\"}) {
    session.send(string);
    session.drain(0.3);
    ASSERT_EQ(session.rowTrimmed(13), kMenuTop) << session.screenText();
    ASSERT_EQ(session.rowTrimmed(22), kMenuBottom) << session.screenText();
    ASSERT_EQ(session.rowTrimmed(10), "") << session.screenText();
  }
  // The keys after the strings are read as typed, and nothing of them came before.
  session.send("7");
  ASSERT_TRUE(session.waitForRow(10, "   Enter track length in kilometers?"))
      << session.screenText();
  session.send("1.5\r");
  ASSERT_TRUE(session.waitUntil([&] { return session.rowTrimmed(10).empty(); }))
      << session.screenText();
  EXPECT_FALSE(session.exited());
}

// TERM=dumb cannot place the cursor; the program says so instead of running blind.
TEST(TerminalE2e, TerminalWithoutCursorAddressingIsRefused) {
  PtySession session({.term = "dumb"});
  EXPECT_EQ(session.waitForExit(), 255);
  const std::string line =
      "korvelin: the terminal type 'dumb' cannot place the cursor (its terminfo entry has no "
      "cursor addressing, cup)";
  const std::string& received = session.received();
  EXPECT_NE(received.find(line + "\r\n"), std::string::npos) << received;
  // One line: the program wrote nothing else but a carriage return.
  EXPECT_EQ(received.find('\n'), received.size() - 1) << received;
}

TEST(TerminalE2e, NoTerminalGivesOneLineAndStatus255) {
  const std::string command = std::string(KORVELIN_BINARY) + " < /dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(output, "korvelin: standard input and output must be a terminal\n");
}

}  // namespace
}  // namespace korvelin::e2e
