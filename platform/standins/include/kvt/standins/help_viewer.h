// The help viewer: serves WinHelp for a program with a window of its own.
//
// HELP_INDEX and HELP_CONTEXT open the viewer (or turn it to the new topic), a window like a
// help window: the help file's title as its caption, the topic's title (control 30003) and its
// text, one control per line shown from 30010, and a last line telling the keys (30004). The
// text comes from the help file when it is in our help source format: the file as named in the
// current directory, else the file of that name beside the running program (a build tree) or in
// ../share/kvt from it (an installed prefix). The viewer comes to the front and takes the
// keyboard: Up, Down, PgUp, PgDn, Home and End scroll a long text; Esc or its close box closes
// it, and the keyboard goes back to where it was. HELP_QUIT closes it. It is never a program's
// frame or dialog.
#pragma once

#include <kvt/user.h>

#include <filesystem>

namespace kvt::standins {

constexpr int help_viewer_title_id = 30003;
constexpr int help_viewer_hint_id = 30004;
constexpr int help_viewer_first_line_id = 30010;

// Registers the viewer's window class for `instance` and makes it the help handler of WinHelp.
void install_help_viewer(HINSTANCE instance);
// The viewer's window, 0 while it is closed.
HWND help_viewer_window();
// Where help files are looked for when the current directory has none (default: the directory
// of the running program).
void set_help_directory(std::filesystem::path directory);

}  // namespace kvt::standins
