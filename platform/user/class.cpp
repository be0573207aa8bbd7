// Window classes: registering and unregistering, the class words, a window's class name (the
// built-in classes are made in defproc.cpp).
#include "state.h"

#include <algorithm>
#include <cstring>

namespace kvt::user {

// Keeps window classes in a map in the shared state and answers questions about a window's class.
// RegisterClass copies the caller's description into a shared record; the lookups start from a
// window handle and read the record that window points to. A handle that finds no window, or a
// window with no class, gives an empty name or zero.
std::string class_name_of(HWND hwnd) {
    Window* w = find(hwnd);
    return w && w->cls ? w->cls->name : std::string();
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

// Names that upper turns into the same key count as one class: the second registration returns 0
// and the first record stays as it was.
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return 0;
    auto key = upper(wc->lpszClassName);
    auto& classes = sys().classes;
    if (classes.contains(key)) return 0;
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = std::make_shared<const WNDPROC>(wc->lpfnWndProc);
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->menu_name = wc->lpszMenuName;
    c->extra.assign(static_cast<std::size_t>(std::max(wc->cbClsExtra, 0)), 0);
    c->window_extra = std::max(wc->cbWndExtra, 0);
    classes[key] = c;
    // The count is taken after the insertion, so the first class gets 0xC001.
    return static_cast<ATOM>(0xC000 + (classes.size() & 0x3FFF));
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    auto name = class_name_of(hwnd);
    // One byte is kept for the terminator: size 4 turns "button" into "but" and returns 3.
    auto n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

WORD GetClassWord(HWND hwnd, int offset) {
    Window* w = find(hwnd);
    if (!w || !w->cls) return 0;
    auto& c = *w->cls;
    switch (offset) {
        case GCW_HCURSOR:
            return c.cursor;
        case GCW_HICON:
            return c.icon;
        case GCW_HBRBACKGROUND:
            return c.background;
        case GCW_STYLE:
            return static_cast<WORD>(c.style);
        case GCW_CBWNDEXTRA:
            return static_cast<WORD>(c.window_extra);
        case GCW_CBCLSEXTRA:
            return static_cast<WORD>(c.extra.size());
        case GCW_HMODULE:
            return c.instance;
        default:
            // Other offsets read two extra bytes, low byte first: 0x34, 0x12 gives 0x1234.
            if (!extra_fits(c.extra, offset, 2)) return 0;
            auto o = static_cast<std::size_t>(offset);
            return static_cast<WORD>(c.extra[o] | (c.extra[o + 1] << 8));
    }
}

}  // namespace kvt
