// The copy progress dialog "KVT FILE COPY": four text lines, a percentage bar and a button that
// asks the frame window to abort. It is modeless, and its controls repaint the moment they are
// changed, so a copy that never returns to the message loop still shows where it is.
#pragma once

#include <kvt/user.h>
#include <kvt/wsprintf.h>

#include <span>

namespace kvt::installer {

// The dialog's resource number and its controls.
constexpr int progress_dialog_id = 400;
constexpr int progress_bar_id = 401;
constexpr int progress_first_line = 4001;
constexpr int progress_last_line = 4004;

// The bar's messages: set the range, set the position, advance the position.
constexpr UINT PRO_SETRANGE = WM_USER;
constexpr UINT PRO_SETPOS = WM_USER + 2;
constexpr UINT PRO_DELTAPOS = WM_USER + 4;

// The command the dialog's button posts to the frame window.
constexpr WPARAM progress_abort_command = 7;

// Colours of the bar: the filled part's background and the empty part's text, and the reverse.
constexpr COLORREF pro_blue = RGB(0, 0, 255);
constexpr COLORREF pro_white = RGB(255, 255, 255);

// Template 400, for the program's resources.
DialogTemplate progress_dialog_template();

// Registers "PRO" (unless a previous instance did) and sets the bar's colours. 1, or 0 when
// registering fails.
int ProInit(HINSTANCE hPrevInstance, HINSTANCE hInstance);
// Registers "stext", the self-repainting text line. 1, or 0 when registering fails.
int ControlInit(HINSTANCE hPrevInstance, HINSTANCE hInstance);
// The window the button's abort command goes to (the setup program's frame window).
void ProSetFrame(HWND frame);

// Raises the open count; makes and shows the dialog when none is open (resource 0 means 400).
// Resets the bar to range 100, position 0. The dialog's handle, 0 when it could not be made.
HWND ProOpen(HWND owner, int resource);
// Lowers the open count; the call that brings it to 0 destroys the dialog. Always 1.
int ProClose();
// Clears the four text lines of `dialog` (0: the open one).
void ProClear(HWND dialog);

// Each of these does nothing and returns 0 when no dialog is open; else 1.
int ProSetText(int control, const char* text);
int ProPrintfv(int control, const char* format, std::span<const WsArg> args);
template <typename... A>
int ProPrintf(int control, const char* format, const A&... args) {
    const WsArg list[] = {WsArg(args)..., WsArg(0)};
    return ProPrintfv(control, format, std::span<const WsArg>(list, sizeof...(A)));
}
int ProSetBarRange(WORD range);
int ProSetBarPos(WORD position);
int ProDeltaPos(WORD delta);

// Centres the dialog across, a third of the free space above; enables the frame window when
// the dialog belongs to it.
void wsDlgInit(HWND dialog);

// The open dialog (0 when none is) and the open count.
HWND pro_dialog();
int pro_open_count();

// Registers "PRO" alone (ProInit's part that needs no module state).
int register_progress_bar(HINSTANCE hPrevInstance, HINSTANCE hInstance);

// The window procedures and the dialog procedure.
LRESULT PROBARPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FNTEXT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PRODLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace kvt::installer
