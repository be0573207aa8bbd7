// Windows: the handle table, creation and destruction, window words, text, and the relations
// between windows (parent, owner, siblings).
#include "state.h"

#include <algorithm>
#include <cctype>

namespace kvt::user {

// Keeps the table that turns handles into windows, and builds, queries and takes down the windows
// in it. find is the gate to the table, and the other functions go through it because a handle may
// have died since it was last used. CreateWindowEx enters a window in the table and the Z order
// before sending its first message, then checks after the messages that it still exists.
// DestroyWindow undoes this in stages: owned windows, focus and capture, children, and last the
// table entry. Text travels through messages, so a window's procedure can supply its own.
Window* find(HWND hwnd) {
    if (hwnd == 0 || hwnd == HWND_BROADCAST) return nullptr;
    auto& ws = sys().windows;
    auto it = ws.find(hwnd);
    return it == ws.end() ? nullptr : it->second.get();
}

// Dereferences without a check, so the handle must have been found since the last call that could
// destroy windows.
Window& must(HWND hwnd) {
    return *find(hwnd);
}

// Climbs parent links only. An owned window is its own top level, because its owner is not its
// parent.
HWND top_level_of(HWND hwnd) {
    Window* w = find(hwnd);
    while (w && w->parent) w = find(w->parent);
    return w ? w->handle : 0;
}

bool is_descendant(HWND ancestor, HWND hwnd) {
    for (Window* w = find(hwnd); w; w = find(w->parent))
        if (w->handle == ancestor) return true;
    return false;
}

void remove_handle(std::vector<HWND>& v, HWND h) {
    std::erase(v, h);
}

namespace {

// Handles run from 0x0100 to 0xFFF0 and then start again, skipping those still in use. Values
// below 0x0100 are not given out, and 0 reports that no free handle was found.
HWND new_handle() {
    auto& s = sys();
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        HWND h = s.next_handle;
        s.next_handle = s.next_handle >= 0xFFF0 ? 0x0100 : static_cast<HWND>(s.next_handle + 1);
        if (h != HWND_BROADCAST && !s.windows.contains(h)) return h;
    }
    return 0;
}

}  // namespace

}  // namespace kvt::user

namespace kvt {

using namespace user;

// ---- Creation and destruction --------------------------------------------------------------

HWND CreateWindow(const char* class_name, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, class_name, title, style, x, y, width, height, parent, menu, instance,
                          param);
}

HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param) {
    auto& s = sys();
    if (!class_name) return 0;
    auto it = s.classes.find(upper(class_name));
    if (it == s.classes.end()) return 0;
    // Holds a share of the class, so it outlives whatever the procedures called below do to the
    // class table.
    auto cls = it->second;
    bool child = (style & WS_CHILD) != 0;
    if (child && !find(parent)) return 0;
    HWND h = new_handle();
    if (!h) return 0;

    auto w = std::make_unique<Window>();
    w->handle = h;
    w->cls = cls;
    w->proc = cls->proc;
    // Visibility is held back until the creation messages are done; ShowWindow at the end turns it
    // on.
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->instance = instance;
    w->extra.assign(static_cast<std::size_t>(cls->window_extra), 0);
    if (child) {
        w->parent = parent;
        // For a child, the menu argument carries the control's id.
        w->id = menu;
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    } else {
        // A top-level window is owned, not parented. If the given window is a child, its top level
        // becomes the owner.
        w->owner = parent ? top_level_of(parent) : 0;
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) {
            // The default size reaches from the window's corner to the screen's edge: with x at
            // 100 on a screen 640 wide, the width is 540. Only a window starting at 0,0 is marked
            // to follow the screen's size.
            width = std::max(sw - x, 0);
            height = std::max(sh - y, 0);
            w->fills_screen = x == 0 && y == 0;
        }
        w->menu = menu;
        if (!menu && cls->menu_name.valid() && !(style & WS_CHILD))
            w->menu = LoadMenu(cls->instance ? cls->instance : instance, cls->menu_name);
    }
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // The window must be in the table before restack runs, since restack looks up each listed
    // handle with must. From here on w is empty and the window is reached by its handle.
    s.windows.emplace(h, std::move(w));
    if (child)
        must(parent).children.push_back(h);
    else {
        s.top_levels.insert(s.top_levels.begin(), h);
        restack();
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = style;
    cs.lpszName = title ? title : "";
    cs.lpszClass = class_name;
    cs.dwExStyle = ex_style;
    auto lp = reinterpret_cast<LPARAM>(&cs);
    // A zero answer refuses the window. The procedure may also have destroyed it already, in which
    // case DestroyWindow finds nothing and returns FALSE.
    if (!SendMessage(h, WM_NCCREATE, 0, lp) || !find(h)) {
        DestroyWindow(h);
        return 0;
    }
    if (SendMessage(h, WM_CREATE, 0, lp) == -1 || !find(h)) {
        DestroyWindow(h);
        return 0;
    }
    RECT client;
    GetClientRect(h, &client);
    SendMessage(h, WM_SIZE, SIZE_RESTORED,
                MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    // The WM_SIZE procedure may have destroyed the window, so it is looked up again before its
    // position is read.
    if (!find(h)) return 0;
    Window& made = must(h);
    RECT cr = client_screen_rect(made);
    POINT origin{cr.left, cr.top};
    // WM_MOVE carries the client area's corner, in the parent's client coordinates for a child and
    // in screen pixels otherwise.
    if (made.parent) ScreenToClient(made.parent, &origin);
    SendMessage(h, WM_MOVE, 0, MAKELONG(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    if (!find(h)) return 0;
    // The program's frame is its first captioned top-level window that is no dialog.
    if (!child && !s.frame && (style & WS_CAPTION) == WS_CAPTION && cls->name != "#32770" &&
        cls->name != "#32768")
        s.frame = h;
    if (style & WS_VISIBLE) ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
    return find(h) ? h : 0;
}

BOOL DestroyWindow(HWND hwnd) {
    auto& s = sys();
    Window* w = find(hwnd);
    if (!w || w->destroying) return FALSE;
    // Marks the window before any message goes out, so a nested DestroyWindow on the same handle
    // returns at once instead of running the teardown twice.
    w->destroying = true;
    bool top = w->parent == 0;

    if (top) {  // owned windows go first
        // The handles are collected first because each DestroyWindow below changes top_levels.
        std::vector<HWND> owned;
        for (HWND t : s.top_levels)
            if (Window* o = find(t); o && o->owner == hwnd) owned.push_back(t);
        for (HWND o : owned) DestroyWindow(o);
    }
    if (!find(hwnd)) return TRUE;
    w = find(hwnd);
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        s.layout_dirty = true;
    }
    if (s.capture && is_descendant(hwnd, s.capture)) s.capture = 0;
    if (s.focus && is_descendant(hwnd, s.focus)) {
        HWND old = s.focus;
        // Focus is cleared before the message, so the procedure no longer sees this window as the
        // focus. A window already being destroyed is not told, except hwnd itself, which was
        // marked just above.
        s.focus = 0;
        if (!find(old)->destroying || old == hwnd) SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    if (s.caret.owner && is_descendant(hwnd, s.caret.owner)) s.caret = Caret{};
    if (top && s.active == hwnd) activate_next_after(hwnd);

    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if (!find(hwnd)) return TRUE;
    // A copy, because each child removes itself from the parent's list as it goes.
    std::vector<HWND> kids = must(hwnd).children;
    for (HWND k : kids) DestroyWindow(k);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    w = find(hwnd);
    if (!w) return TRUE;
    if (w->parent) {
        if (Window* p = find(w->parent)) remove_handle(p->children, hwnd);
    } else {
        remove_handle(s.top_levels, hwnd);
        if (w->menu) DestroyMenu(w->menu);
    }
    remove_handle(s.modal_dialogs, hwnd);
    remove_handle(s.message_boxes, hwnd);
    remove_handle(s.modeless_dialogs, hwnd);
    if (s.frame == hwnd) s.frame = 0;
    if (s.active == hwnd) s.active = 0;
    if (s.menu_owner == hwnd) s.menu_owner = 0;
    // Handles are reused, so a message left in the queue could later reach a different window with
    // the same number.
    std::erase_if(s.queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    s.windows.erase(hwnd);
    s.layout_dirty = true;
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return find(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd) {
    // A window counts as visible only if its whole chain of parents is. An unknown handle skips
    // the loop, which is why the last line looks it up again.
    for (Window* w = find(hwnd); w; w = find(w->parent))
        if (!(w->style & WS_VISIBLE)) return FALSE;
    return find(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    return hwnd != parent && is_descendant(parent, hwnd) ? TRUE : FALSE;
}

// ---- Window words --------------------------------------------------------------------------

WORD GetWindowWord(HWND hwnd, int offset) {
    Window* w = find(hwnd);
    if (!w) return 0;
    if (offset == GWW_ID) return w->id;
    if (offset == GWW_HINSTANCE) return w->instance;
    if (offset == GWW_HWNDPARENT) return w->parent ? w->parent : w->owner;
    if (!extra_fits(w->extra, offset, 2)) return 0;
    auto o = static_cast<std::size_t>(offset);
    // Words are stored low byte first: bytes 0x34, 0x12 read as 0x1234.
    return static_cast<WORD>(w->extra[o] | (w->extra[o + 1] << 8));
}

WORD SetWindowWord(HWND hwnd, int offset, WORD value) {
    Window* w = find(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, offset);
    if (offset == GWW_ID) {
        w->id = value;
    } else if (offset == GWW_HINSTANCE) {
        w->instance = value;
    } else if (extra_fits(w->extra, offset, 2)) {
        auto o = static_cast<std::size_t>(offset);
        w->extra[o] = static_cast<BYTE>(value & 0xFF);
        w->extra[o + 1] = static_cast<BYTE>(value >> 8);
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int offset) {
    Window* w = find(hwnd);
    if (!w) return 0;
    if (offset == GWL_STYLE) return static_cast<LONG>(w->style);
    if (offset == GWL_EXSTYLE) return static_cast<LONG>(w->ex_style);
    if (!extra_fits(w->extra, offset, 4)) return 0;
    // Joins two words, the low one at offset and the high one two bytes on. At offset 4 the window
    // needs at least 8 extra bytes.
    return static_cast<LONG>(static_cast<DWORD>(GetWindowWord(hwnd, offset)) |
                             (static_cast<DWORD>(GetWindowWord(hwnd, offset + 2)) << 16));
}

// ---- Text ----------------------------------------------------------------------------------

void SetWindowText(HWND hwnd, const char* text) {
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Leaves an empty string in the buffer if the procedure writes nothing.
    buffer[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT,
                                        static_cast<WPARAM>(std::min(size, 0xFFFF)),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

std::string window_text(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    if (n <= 0) return {};
    // One character more than the length, for the terminating zero. The string is then cut to the
    // count actually copied, which drops the zero.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    int got = GetWindowText(hwnd, out.data(), n + 1);
    out.resize(static_cast<std::size_t>(std::max(got, 0)));
    return out;
}

HWND GetParent(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w) return 0;
    return w->parent ? w->parent : w->owner;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = find(hwnd);
    return w ? w->id : 0;
}

}  // namespace kvt
