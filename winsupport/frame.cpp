/*
 * Creates and runs a frame window whose C++ object is found through a number stored in the
 * window's extra bytes. Frame::create puts the object in a table, makes the window and then writes
 * the number; from then on the window procedure passes commands to one handler shared by all
 * frames. That handler and the help command are static, so they are set for the program and not
 * per frame. Frame::free runs the destroy handling and drops the object from the table.
 */
#include <kvt/winsupport/frame.h>

#include <kvt/kernel.h>

#include <utility>

#include "object_table.h"

namespace kvt::winsupport {

namespace {
// Built on first use, so the table does not depend on the initialisation order of other source
// files.
ObjectTable<Frame>& frames() {
    static ObjectTable<Frame> table;
    return table;
}
Frame::CommandHandler& handler() {
    static Frame::CommandHandler h;
    return h;
}
UINT& help_command() {
    static UINT command = 0;
    return command;
}
constexpr DWORD frame_style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL;
}  // namespace

void Frame::set_command_handler(CommandHandler h) {
    handler() = std::move(h);
}

void Frame::set_help_command(UINT command) {
    help_command() = command;
}

ATOM Frame::register_icon_menu(HINSTANCE instance, const ResName& icon, ResName menu) {
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Frame::FRMWNDPROC;
    wc.cbClsExtra = 0;
    // Room for the words at offsets 0, 2 and 4 that create fills; an offset added there must fit
    // in these 8 bytes.
    wc.cbWndExtra = 8;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, icon);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = std::move(menu);
    wc.lpszClassName = class_name;
    return RegisterClass(&wc);
}

Frame* Frame::create(HINSTANCE instance) {
    // The table owns the frame from the start, so no path can free it while it is in use.
    const WORD number = frames().add(std::unique_ptr<Frame>(new Frame));
    Frame* frame = frames().find(number);
    frame->number_ = number;
    frame->hwnd_ = CreateWindow(class_name, "", frame_style, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, 0,
                                0, instance, nullptr);
    // Measured once here; client_rect returns the area as it was at creation.
    GetClientRect(frame->hwnd_, &frame->client_);
    frame->dependents_.reserve(10);
    // Until this write the window procedure sees 0 and gives every message to DefWindowProc.
    SetWindowWord(frame->hwnd_, 0, frame->number_);
    SetWindowWord(frame->hwnd_, 2, instance);
    SetWindowWord(frame->hwnd_, 4, frame->number_);  // the dependents list travels with its frame
    frame->spare_ = 0;
    return frame;
}

Frame* Frame::of_window(HWND hwnd) {
    return frames().find(GetWindowWord(hwnd, 0));
}

Frame& Frame::caption(const char* text) {
    SetWindowText(hwnd_, text);
    return *this;
}

Frame& Frame::setsize(const short rect[4]) {
    // The rectangle holds edges, while SetWindowPos wants a size: {10, 20, 110, 220} becomes a
    // window of 100 by 200 at 10, 20.
    SetWindowPos(hwnd_, 0, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1],
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Dependents hear of it after the window has moved, so they can measure its new size. The list
    // holds plain pointers, so each dependent must stay alive while it is listed.
    for (FrameDependent* d : dependents_) d->setsize();
    return *this;
}

Frame& Frame::showwin() {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    return *this;
}

void Frame::free() {
    // A direct call, so the quit message is posted before this returns, and a message loop that
    // receives it ends.
    if (hwnd_ != 0) FRMWNDPROC(hwnd_, WM_DESTROY, 0, 0);
    dependents_.clear();
    // Must stay the last statement, because no member may be touched after it.
    frames().remove(number_);  // releases this object
}

LRESULT Frame::FRMWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (GetWindowWord(hwnd, 0) == 0) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
            MessageBeep(1);
            PostQuitMessage(0);
            return 0;
        case WM_MOVE:
        case WM_SIZE:
            return 0;
        case WM_COMMAND:
        case WM_USER:
        case WM_USER + 1:
            return handler() ? handler()(hwnd, message, wParam, lParam) : 0;
        case WM_KEYDOWN:
            // With both a help command and a handler set, F1 reaches the handler as if the menu
            // item had been chosen. Otherwise it gets the default handling, like other keys.
            if (wParam == VK_F1 && help_command() && handler())
                return handler()(hwnd, WM_COMMAND, help_command(), 0);
            return DefWindowProc(hwnd, message, wParam, lParam);
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace kvt::winsupport
