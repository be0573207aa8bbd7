// The backend a person uses: the surface shown on a terminal through ncurses, the terminal's
// keys and mouse turned into input events.
//
// Output: only the cells that changed are drawn (and ncurses sends only what differs from the
// screen); colours are mapped to what the terminal offers (KVT_COLORS=mono|8|16|256 asks for
// fewer, and so does NO_COLOR); frame lines use the terminal's line-drawing characters when the
// locale is not UTF-8. The caret is the terminal's cursor; the hourglass and the help cursor
// are shown as a marker at the right end of the top row.
//
// Input is read from standard input as bytes and decoded by KeyDecoder; the terminal's own key
// descriptions fill in what the decoder does not know. A lone Esc is taken as the Esc key once
// ESCDELAY milliseconds (100 unless set) pass without more bytes. Mouse reporting is switched
// on where the terminal's description says it has a mouse. Ctrl+C ends the program (SIGINT);
// every other Ctrl and a letter reaches the program as a key.
#pragma once

#include <kvt/backend.h>

#include <memory>

namespace kvt::terminal {

// Throws std::runtime_error when standard input or output is not a terminal or the terminal
// cannot be set up, std::logic_error when a terminal backend exists already.
std::unique_ptr<Backend> make_backend();

}  // namespace kvt::terminal
