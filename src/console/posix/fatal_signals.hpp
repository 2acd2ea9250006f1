// The signals that would end the program at once (a crash, abort, a stray kill -USR1) first
// give the terminal back: its modes as the shell had them, the normal screen, the cursor, the
// default colours. Their handlers run on an alternate stack, so a stack overflow is covered
// too, and use only async-signal-safe calls; the process then dies by the same signal, so its
// exit status and any core dump are as they would have been.
#pragma once

namespace korvelin::console {

/// Keeps the terminal modes of fd as they are now, for the handlers to put back; called before
/// curses changes them.
void saveShellModes(int fd);

/// Prepares the bytes that give the screen back from the current terminfo entry and installs
/// the handlers; called once curses has set the terminal up.
void armFatalSignals();

/// Puts the previous handlers and alternate stack back; called once the terminal has been
/// given back the normal way.
void disarmFatalSignals();

}  // namespace korvelin::console
