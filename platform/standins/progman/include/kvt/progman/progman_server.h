// Program Manager as a DDE server, for programs that make their groups the Windows way.
//
// WinExec("PROGMAN", ...) starts it: a hidden top-level window that answers a WM_DDE_INITIATE
// for application "PROGMAN" and topic "PROGMAN" (or either left open as atom 0) with a
// WM_DDE_ACK carrying atoms of its own, carries out each WM_DDE_EXECUTE it gets from a partner
// (see progman_commands.h) and acknowledges it, positively (0x8000) only when every command was
// carried out, with the command memory's handle in the high word, which stays the client's to
// free. It answers a WM_DDE_TERMINATE with one of its own. After an ExitProgman it acknowledges,
// ends its conversations with a terminate and destroys its window.
//
// With KVT_PROGMAN=off it is not there: WinExec fails as for a program that does not exist.
#pragma once

#include <kvt/kernel.h>
#include <kvt/user.h>

#include <string>
#include <string_view>

#include <kvt/progman/group_store.h>

namespace kvt::progman {

// Makes WinExec("PROGMAN", ...) start the server. A program that may start Program Manager
// calls it once at start-up.
void register_progman();

// What WinExec runs for "PROGMAN": starts the server with the user's desktop unless it runs
// already. Above 31 when it runs; 2 (file not found) when KVT_PROGMAN is "off"; 0 when its
// window cannot be made.
UINT start_progman(std::string_view command_line, int show);

// Starts the server with the given store (a test's desktop), replacing none that runs already:
// its window, or 0 when the window cannot be made.
HWND start_progman_server(GroupStore store);

// The server's window; 0 when it is not running.
HWND progman_window();

// Why the server refused the last execute it refused (for diagnostics and tests).
std::string progman_last_refusal();

}  // namespace kvt::progman
