// The only file that talks to the Windows console. The program draws in a screen buffer of its
// own, so that the console's contents come back untouched when it ends; input is read as key
// events in the one wait and turned into PC keys by KeyEventTranslator.
#include "console/windows/windows_terminal.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "charset/cp437.hpp"
#include "console/input/key_event.hpp"
#include "console/screen.hpp"
#include "console/terminal_core.hpp"

namespace korvelin::console {
namespace {

// How long the console's close waits for the rescue report; Windows ends the process about
// five seconds after a close, a log-off or a shutdown.
constexpr DWORD kRescueMilliseconds = 4500;

std::atomic<bool> gStopRequested{false};
HANDLE gStopEvent = nullptr;      // set when the console asks the program to end
HANDLE gFinishedEvent = nullptr;  // set once the console has been given back

// A crash (an access violation, a stack overflow) gives the console back before Windows ends
// the process, as the fatal signals do on Unix.
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;

LONG WINAPI restoreOnCrash(EXCEPTION_POINTERS* exception) {
  if (SystemTerminal* terminal = terminalToRestore()) terminal->restore();
  return gPreviousFilter != nullptr ? gPreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// Runs on a thread of its own that Windows starts for each console event. Ctrl+C and
// Ctrl+Break reach the program as keys; a close, log-off or shutdown asks the program's own
// thread to stop, which writes the rescue report and gives the console back, and this thread
// holds the process until then, because Windows ends it as soon as the handler returns.
BOOL WINAPI onConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      gStopRequested = true;
      if (gStopEvent != nullptr) SetEvent(gStopEvent);
      if (gFinishedEvent != nullptr) WaitForSingleObject(gFinishedEvent, kRescueMilliseconds);
      return TRUE;
    default:
      return FALSE;
  }
}

WCHAR glyphOf(std::uint8_t b) { return static_cast<WCHAR>(charset::cp437ToUnicode(b)); }

// The console's own bell, written as BEL, which leaves the cursor where it is. Not
// MessageBeep: user32 in the process would keep log-off and shutdown from the handler.
void ringBell(HANDLE buffer) {
  DWORD written = 0;
  WriteConsoleW(buffer, L"\a", 1, &written, nullptr);
}

}  // namespace

struct WindowsTerminal::State {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE original = INVALID_HANDLE_VALUE;  // the console's own screen buffer, opened here
  HANDLE buffer = INVALID_HANDLE_VALUE;    // the program's
  DWORD savedInputMode = 0;
  std::wstring savedTitle;
  bool active = false;
  KeyEventTranslator translator;

  ShownScreen shown;
  bool fullRedraw = true;  // the whole buffer to be drawn anew at the next size check
  bool tooSmall = false;
  int windowColumns = 0;
  int windowRows = 0;
  bool cursorVisible = false;
  int shownCursor = -1;  // what SetConsoleCursorInfo last got
  COORD cursor{-1, -1};  // where SetConsoleCursorPosition last put it

  void fitWindow();
  void checkSize();
  void drawRows(int first, int last);
  void drawCells(int row, int first, int last);
  void showSizeNotice();
  void placeCursor(int row, int column);
  void showCursor(bool visible);
  bool readEvents(std::vector<Key>& keys);
};

// Makes the buffer and the window 80x25 where the console allows it (a classic console
// does; Windows Terminal keeps the size of its window) and keeps the window at the top left.
void WindowsTerminal::State::fitWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return;
  // The buffer first grows to hold the window, then the window takes 80x25, and then the
  // buffer shrinks to it: each call needs the other's size to allow it.
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  SetConsoleScreenBufferSize(
      buffer, COORD{std::max<SHORT>(info.dwSize.X, std::max<SHORT>(width, kNeededColumns)),
                    std::max<SHORT>(info.dwSize.Y, std::max<SHORT>(height, kNeededRows))});
  const SMALL_RECT wanted{0, 0, kNeededColumns - 1, kNeededRows - 1};
  SetConsoleWindowInfo(buffer, TRUE, &wanted);
  SetConsoleScreenBufferSize(buffer, COORD{kNeededColumns, kNeededRows});
}

void WindowsTerminal::State::checkSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return;
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (info.srWindow.Left != 0 || info.srWindow.Top != 0) {
    // The screen stands at the top left: a window scrolled elsewhere is brought back there.
    const SMALL_RECT home{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(buffer, TRUE, &home);
  }
  // Cells beyond the buffer cannot be shown, whatever the window's size.
  columns = std::min<int>(columns, info.dwSize.X);
  rows = std::min<int>(rows, info.dwSize.Y);
  if (columns == windowColumns && rows == windowRows && !fullRedraw) return;
  windowColumns = columns;
  windowRows = rows;
  tooSmall = tooSmallForScreen(columns, rows);
  // The whole buffer blank in light grey on black first: a console set to other colours (a
  // blue PowerShell window) would otherwise show them beside and below the screen.
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterW(buffer, L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(buffer, 0x07, cells, COORD{0, 0}, &written);
  if (tooSmall) {
    showSizeNotice();
  } else {
    drawRows(1, Screen::kRows);
  }
  fullRedraw = false;
}

void WindowsTerminal::State::drawRows(int first, int last) {
  for (int r = first; r <= last; ++r) drawCells(r, 1, Screen::kColumns);
}

// Writes columns first to last of row as the copy holds them, each cell with its character and
// both its colours.
void WindowsTerminal::State::drawCells(int row, int first, int last) {
  std::array<CHAR_INFO, Screen::kColumns> cells{};
  for (int c = first; c <= last; ++c) {
    const Cell& cell = shown.cell(row, c);
    cells[c - first].Char.UnicodeChar = glyphOf(cell.ch);
    cells[c - first].Attributes = cell.attr & 0x7F;
  }
  SMALL_RECT region{static_cast<SHORT>(first - 1), static_cast<SHORT>(row - 1),
                    static_cast<SHORT>(last - 1), static_cast<SHORT>(row - 1)};
  WriteConsoleOutputW(buffer, cells.data(), COORD{static_cast<SHORT>(last - first + 1), 1},
                      COORD{0, 0}, &region);
}

void WindowsTerminal::State::showSizeNotice() {
  const std::string notice = sizeNotice("a console window", windowColumns, windowRows);
  // The whole window blank, the notice from its top left, wrapped at the window's width.
  const int columns = std::max(windowColumns, 1);
  const int rows = std::max(windowRows, 1);
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) * rows);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].Char.UnicodeChar = i < notice.size() ? static_cast<WCHAR>(notice[i]) : L' ';
    cells[i].Attributes = 0x07;
  }
  SMALL_RECT region{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  WriteConsoleOutputW(buffer, cells.data(),
                      COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                      &region);
  showCursor(false);
}

void WindowsTerminal::State::showCursor(bool visible) {
  const int wanted = visible ? 1 : 0;
  if (wanted == shownCursor) return;
  CONSOLE_CURSOR_INFO info{};
  if (!GetConsoleCursorInfo(buffer, &info)) info.dwSize = 25;
  info.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(buffer, &info);
  shownCursor = wanted;
}

void WindowsTerminal::State::placeCursor(int row, int column) {
  const COORD wanted{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
  if (wanted.X == cursor.X && wanted.Y == cursor.Y) return;
  SetConsoleCursorPosition(buffer, wanted);
  cursor = wanted;
}

// Takes every event the console holds, without waiting; true when one was a resize.
bool WindowsTerminal::State::readEvents(std::vector<Key>& keys) {
  bool resized = false;
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0) return resized;
    std::array<INPUT_RECORD, 128> records{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &read)) {
      return resized;
    }
    for (DWORD i = 0; i < read; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized = true;
        continue;
      }
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
      const TranslatedKey result = translator.translate(ConsoleKeyEvent{
          k.bKeyDown != FALSE, k.wRepeatCount, k.wVirtualKeyCode, k.wVirtualScanCode,
          static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState});
      if (result.refused) {
        ringBell(buffer);
      } else if (result.key) {
        for (int n = 0; n < result.repeat; ++n) keys.push_back(*result.key);
      }
    }
  }
}

bool standardStreamsAreTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != FALSE;
}

WindowsTerminal::WindowsTerminal() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.input = GetStdHandle(STD_INPUT_HANDLE);
  if (!GetConsoleMode(s.input, &s.savedInputMode)) {
    throw std::runtime_error("standard input is not a console");
  }
  // The buffer to show again at the end, by a handle of its own: CONOUT$ opens the buffer
  // active now. The standard output handle will not do, as on some consoles (wine's) it
  // follows whichever buffer is active, and making it active again would keep the program's.
  s.original = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (s.original == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("standard output is not a console");
  }
  s.buffer =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (s.buffer == INVALID_HANDLE_VALUE || !SetConsoleActiveScreenBuffer(s.buffer)) {
    if (s.buffer != INVALID_HANDLE_VALUE) CloseHandle(s.buffer);
    CloseHandle(s.original);
    throw std::runtime_error("cannot take over the console's screen");
  }
  if (gStopEvent == nullptr) gStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (gFinishedEvent == nullptr) gFinishedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(gFinishedEvent);
  s.active = true;
  restoreAtTerminate(*this);
  gPreviousFilter = SetUnhandledExceptionFilter(restoreOnCrash);

  // Raw input: no line editing or echo, Ctrl+C a key and not a signal; window events for
  // resizes; no quick-edit selection, whose click would stop the program's output (and with
  // it the timing) until the selection ends.
  SetConsoleMode(s.input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  SetConsoleCtrlHandler(onConsoleControl, TRUE);

  // The window's title names the program while it runs, and gets its old one back after.
  std::array<wchar_t, 1024> title{};
  const DWORD titleLength = GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size()));
  if (titleLength > 0) s.savedTitle.assign(title.data(), std::min<DWORD>(titleLength, 1023));
  SetConsoleTitleW(L"KORVELIN");

  s.fitWindow();
  s.showCursor(false);
  s.checkSize();
}

WindowsTerminal::~WindowsTerminal() { restore(); }

void WindowsTerminal::restore() {
  State& s = *state_;
  if (!s.active) return;
  s.active = false;
  SetConsoleActiveScreenBuffer(s.original);
  CloseHandle(s.buffer);
  s.buffer = INVALID_HANDLE_VALUE;
  CloseHandle(s.original);
  s.original = INVALID_HANDLE_VALUE;
  SetConsoleMode(s.input, s.savedInputMode);
  if (!s.savedTitle.empty()) SetConsoleTitleW(s.savedTitle.c_str());
  if (terminalToRestore() == this) {
    forgetAtTerminate(*this);
    SetUnhandledExceptionFilter(gPreviousFilter);
  }
  // A close that waits for the rescue report may now let Windows end the process.
  SetEvent(gFinishedEvent);
}

void WindowsTerminal::present(const Screen& screen, bool cursorVisible) {
  State& s = *state_;
  if (!s.active) return;
  // A classic console sends no event when only its window shrinks: the size is looked at
  // whenever something is shown.
  s.checkSize();
  s.shown.update(screen, [&s](int row, int first, int last) {
    // While the window is too small only the copy follows the model; it is drawn whole once
    // the window is large enough again.
    if (!s.tooSmall) s.drawCells(row, first, last);
  });
  s.cursorVisible = cursorVisible;
  if (!s.tooSmall) {
    s.placeCursor(screen.cursorRow(), std::min(screen.cursorColumn(), Screen::kColumns));
    s.showCursor(cursorVisible);
  }
}

void WindowsTerminal::waitForInput(double timeoutSeconds, std::vector<Key>& keys) {
  State& s = *state_;
  if (!s.active) return;
  WaitDeadline deadline(timeoutSeconds, monotonicSeconds());
  const std::size_t before = keys.size();
  const HANDLE handles[2] = {s.input, gStopEvent};
  for (;;) {
    if (gStopRequested) return;
    if (s.readEvents(keys)) {
      s.checkSize();
      if (!s.tooSmall) s.showCursor(s.cursorVisible);
    }
    if (keys.size() > before) return;
    const double begun = monotonicSeconds();
    const std::optional<double> wait = deadline.nextBlock(begun);
    if (!wait) return;
    DWORD milliseconds = INFINITE;
    if (*wait != std::numeric_limits<double>::infinity()) {
      // Rounded up, so a wait never ends just before the moment it waits for.
      milliseconds = static_cast<DWORD>(std::min(std::ceil(*wait * 1000.0), 4.0e9));
    }
    const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, milliseconds);
    if (woke == WAIT_FAILED) {
      // The console is gone: as a close of its window.
      gStopRequested = true;
      return;
    }
    if (woke == WAIT_TIMEOUT) deadline.ranOut(milliseconds / 1000.0, begun, monotonicSeconds());
  }
}

void WindowsTerminal::bell() {
  if (state_->active) ringBell(state_->buffer);
}

bool WindowsTerminal::stopRequested() const { return gStopRequested; }

int WindowsTerminal::stopExitStatus() const { return static_cast<int>(STATUS_CONTROL_C_EXIT); }

std::unique_ptr<SystemTerminal> openSystemTerminal() { return std::make_unique<WindowsTerminal>(); }

}  // namespace korvelin::console
