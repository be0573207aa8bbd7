/*
 * Runs a frame window that forwards commands and focus changes to the program's handler and keeps
 * the state of context help. The settings live in one FrmwinProgram shared by all frames, which
 * must be set before a class is registered or a frame created, since both read the instance from
 * it. Frmwin::create installs the help hook and the destroy handling removes it. Messages find
 * their object through the number in window word 0.
 */
#include <kvt/winsupport/frmwin.h>

#include <kvt/kernel.h>

#include <utility>

#include "object_table.h"

namespace kvt::winsupport {

namespace {
ObjectTable<Frmwin>& frames() {
    static ObjectTable<Frmwin> table;
    return table;
}
constexpr DWORD frame_style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Without a shared flag, help mode counts as off, so callers may dereference the pointer once this
// returns true.
bool in_help_mode() {
    const auto& p = Frmwin::program();
    return p.help_mode && *p.help_mode;
}
void show_help_cursor() {
    const auto& p = Frmwin::program();
    if (p.help_cursor) SetCursor(*p.help_cursor);
}
}  // namespace

// Returns the live object, not a copy: changes made through the reference affect frames that
// already exist.
FrmwinProgram& Frmwin::program() {
    static FrmwinProgram p;
    return p;
}
void Frmwin::set_program(FrmwinProgram p) {
    program() = std::move(p);
}

ATOM Frmwin::register_icon_menu(const char* class_name, const ResName& icon, ResName menu) {
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Frmwin::FRMWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 8;
    wc.hInstance = program().instance;
    wc.hIcon = LoadIcon(program().instance, icon);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = std::move(menu);
    wc.lpszClassName = class_name;
    return RegisterClass(&wc);
}

Frmwin* Frmwin::create(const char* class_name) {
    // The table owns the frame from the start, so no path can free it while it is in use.
    const WORD number = frames().add(std::unique_ptr<Frmwin>(new Frmwin));
    Frmwin* frame = frames().find(number);
    frame->number_ = number;
    frame->hwnd_ = CreateWindow(class_name, "", frame_style, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, 0,
                                0, program().instance, nullptr);
    // Window word 0 links the window to its object; of_window cannot find this frame before it is
    // written.
    SetWindowWord(frame->hwnd_, 0, frame->number_);
    GetClientRect(frame->hwnd_, &frame->client_);
    // Runs for each frame created and is matched by RemoveHook in the WM_DESTROY handling.
    program().help_hook.SetHook();
    return frame;
}

Frmwin* Frmwin::of_window(HWND hwnd) {
    return frames().find(GetWindowWord(hwnd, 0));
}

Frmwin& Frmwin::caption(const char* text) {
    SetWindowText(hwnd_, text);
    return *this;
}

Frmwin& Frmwin::setsize(const short rect[4]) {
    // The last two values are already a width and a height, unlike the edges that Frame::setsize
    // takes: {10, 20, 110, 220} is 110 by 220 here.
    SetWindowPos(hwnd_, 0, rect[0], rect[1], rect[2], rect[3], SWP_NOZORDER | SWP_NOACTIVATE);
    return *this;
}

Frmwin& Frmwin::showwin() {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    return *this;
}

Frmwin& Frmwin::update() {
    UpdateWindow(hwnd_);
    return *this;
}

void Frmwin::free() {
    // Must come before the removal: the window procedure looks the frame up again and would skip
    // the hook and help cleanup if it were gone.
    if (hwnd_ != 0) FRMWNDPROC(hwnd_, WM_DESTROY, 0, 0);
    frames().remove(number_);
}

LRESULT Frmwin::FRMWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Frmwin* frame = of_window(hwnd);
    // Covers messages that arrive before the number is stored, when there is no object to give the
    // handler.
    if (!frame) return DefWindowProc(hwnd, message, wParam, lParam);
    auto& p = program();
    // Passes a message on together with its frame; with no handler set the answer is 0.
    auto command = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        return p.command_handler ? p.command_handler(*frame, msg, w, l) : 0;
    };
    switch (message) {
        case WM_DESTROY:
            MessageBeep(1);
            p.help_hook.RemoveHook();
            // HELP_QUIT tells Windows Help that this window no longer needs it, so the help window
            // can close if no other program is using it.
            WinHelp(hwnd, p.help_file, HELP_QUIT, 0);
            PostQuitMessage(0);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_COMMAND:
        case WM_USER:
        case WM_USER + 1:
        case WM_USER + 2:
            return command(message, wParam, lParam);
        case WM_KEYDOWN:
            if (wParam == VK_F1) {
                // GetKeyState is negative while a key is held, so this branch is plain F1, sent on
                // as the index command. With Shift held, help mode starts only if the program
                // shares a flag.
                if (GetKeyState(VK_SHIFT) >= 0) {
                    command(WM_COMMAND, index_command, 0);
                } else if (p.help_mode) {
                    *p.help_mode = true;
                    show_help_cursor();
                }
            } else if (wParam == VK_ESCAPE && in_help_mode()) {
                *p.help_mode = false;
                // Puts the class cursor back at once instead of waiting for the next mouse move.
                SetCursor(GetClassWord(hwnd, GCW_HCURSOR));
            }
            return 0;
        case WM_SETCURSOR:
            if (in_help_mode()) {
                // DefWindowProc would set the class cursor again; returning TRUE ends the
                // processing, so the help cursor stays.
                show_help_cursor();
                return TRUE;
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_INITMENU:
            if (in_help_mode()) show_help_cursor();
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace kvt::winsupport
