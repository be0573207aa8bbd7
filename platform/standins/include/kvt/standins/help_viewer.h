// The help viewer: serves WinHelp for a program with a window of its own.
//
// HELP_INDEX and HELP_CONTEXT open the viewer (or turn it to the new topic): it shows the help
// file's name (control 30001), the topic asked for ("HELP_INDEX" or "HELP_CONTEXT 20110",
// control 30002), the topic's title (30003) and its text, one control per line from 30010. The
// text comes from the help file when it is in our help source format: the file as named in the
// current directory, else the file of that name beside the running program (a build tree) or in
// ../share/kvt from it (an installed prefix). HELP_QUIT closes
// the viewer. The viewer never takes the focus and is never a program's frame or dialog, so
// input goes on to the program as before.
#pragma once

#include <kvt/user.h>

#include <filesystem>

namespace kvt::standins {

constexpr int help_viewer_file_id = 30001;
constexpr int help_viewer_topic_id = 30002;
constexpr int help_viewer_title_id = 30003;
constexpr int help_viewer_first_line_id = 30010;

// Registers the viewer's window class for `instance` and makes it the help handler of WinHelp.
void install_help_viewer(HINSTANCE instance);
// The viewer's window, 0 while it is closed.
HWND help_viewer_window();
// Where help files are looked for when the current directory has none (default: the directory
// of the running program).
void set_help_directory(std::filesystem::path directory);

}  // namespace kvt::standins
