// Puts the terminal back the way the user had it, however the program ends.
//
// A program that crashes or is interrupted while the terminal is in its raw mode (no echo,
// mouse reporting on, the alternate screen shown, the cursor hidden) leaves the user with an
// unusable shell. The guard keeps the user's terminal mode and the bytes that undo what was
// sent to the terminal, and replays them on a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, ...), on a termination signal (SIGINT from Ctrl+C, SIGTERM, SIGHUP, ...) and at
// exit; then the signal takes its course as it would have. A signal the program already
// handles itself is left to it: the guard only takes signals whose action is the default one.
#pragma once

#include <termios.h>
#include <string_view>

namespace kvt::terminal::guard {

// Takes the signals (before the terminal is switched, so that the terminal library does not
// take them first). Nothing is restored until arm().
void install();
// From now on, when the program ends badly, write `reset` to `output` and give the terminal
// `terminal` its mode `saved` again. `reset` is copied (at most 512 bytes are kept).
void arm(int terminal, int output, const termios& saved, std::string_view reset);
// The terminal was restored the ordinary way; stop guarding it.
void disarm();
// Gives the signals back to the actions they had before install().
void uninstall();
// Restores the terminal now if armed, and disarms. Safe inside a signal handler.
void restore_now();

}  // namespace kvt::terminal::guard
