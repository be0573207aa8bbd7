// The demonstration program's parts.
#pragma once

#include <kvt/resources.h>
#include <kvt/user.h>

namespace demo {

// Menu commands.
constexpr kvt::UINT cmd_open = 101;
constexpr kvt::UINT cmd_settings = 102;
constexpr kvt::UINT cmd_progress = 103;
constexpr kvt::UINT cmd_save = 104;
constexpr kvt::UINT cmd_exit = 105;
constexpr kvt::UINT cmd_busy = 106;
constexpr kvt::UINT cmd_step = 110;     // no menu item: advances the progress dialog
constexpr kvt::UINT cmd_stopped = 111;  // posted by the progress dialog's button
constexpr kvt::UINT cmd_quit_3 = 199;   // no menu item: ends the program with status 3
constexpr kvt::UINT cmd_about = 201;
constexpr kvt::UINT cmd_help = 202;
constexpr kvt::UINT cmd_clock = 203;

kvt::Resources resources();

// The gauge: a custom control that draws a bar and its percentage. Messages: WM_USER sets the
// range, WM_USER + 2 the position; both repaint at once.
void register_gauge(kvt::HINSTANCE instance);

}  // namespace demo
