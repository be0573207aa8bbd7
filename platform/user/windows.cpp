// Window classes and windows: creation, destruction, words, text, placement, showing, Z order,
// enabling, activation, focus and capture.
#include "state.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

namespace kvt::user {

System& sys() {
    static System s;
    return s;
}

Window* find(HWND hwnd) {
    if (hwnd == 0 || hwnd == HWND_BROADCAST) return nullptr;
    auto& ws = sys().windows;
    auto it = ws.find(hwnd);
    return it == ws.end() ? nullptr : it->second.get();
}

Window& must(HWND hwnd) {
    return *find(hwnd);
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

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

std::string class_name_of(HWND hwnd) {
    Window* w = find(hwnd);
    return w && w->cls ? w->cls->name : std::string();
}

namespace {

HWND new_handle() {
    auto& s = sys();
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        HWND h = s.next_handle;
        s.next_handle = s.next_handle >= 0xFFF0 ? 0x0100 : static_cast<HWND>(s.next_handle + 1);
        if (h != HWND_BROADCAST && !s.windows.contains(h)) return h;
    }
    return 0;
}

void remove_handle(std::vector<HWND>& v, HWND h) {
    std::erase(v, h);
}

void set_visible(Window& w, bool visible) {
    bool was = (w.style & WS_VISIBLE) != 0;
    if (was == visible) return;
    if (visible)
        w.style |= WS_VISIBLE;
    else
        w.style &= ~WS_VISIBLE;
    sys().layout_dirty = true;
    if (visible) invalidate_all(w.handle);
}

}  // namespace

void activate_next_after(HWND leaving) {
    auto& s = sys();
    if (s.active != leaving && s.active != 0) return;
    Window* w = find(leaving);
    HWND next = 0;
    if (w && w->owner) {
        Window* o = find(w->owner);
        if (o && (o->style & WS_VISIBLE) && !o->destroying) next = o->handle;
    }
    if (!next)
        for (HWND h : s.top_levels) {
            Window* t = find(h);
            if (h == leaving || !t || t->destroying || !(t->style & WS_VISIBLE)) continue;
            if (t->style & WS_DISABLED) continue;
            if (t->cls && t->cls->name == "#32768") continue;
            next = h;
            break;
        }
    if (s.active == leaving) s.active = 0;
    if (next) SetActiveWindow(next);
}

void restack() {
    auto& s = sys();
    // Owned windows follow right above their owners; topmost ones stay at the very top.
    std::vector<HWND> order;
    std::vector<HWND> base(s.top_levels.rbegin(), s.top_levels.rend());  // bottom first
    std::function<void(HWND)> place = [&](HWND h) {
        if (std::find(order.begin(), order.end(), h) != order.end()) return;
        order.push_back(h);
        for (HWND o : base) {
            Window* ow = find(o);
            if (ow && ow->owner == h) place(o);
        }
    };
    for (HWND h : base) {
        Window* w = find(h);
        if (w && (!w->owner || !find(w->owner))) place(h);
    }
    for (HWND h : base) place(h);
    std::stable_partition(order.begin(), order.end(), [](HWND h) { return !must(h).topmost; });
    std::vector<HWND> top_first(order.rbegin(), order.rend());
    if (top_first != s.top_levels) {
        s.top_levels = std::move(top_first);
        s.layout_dirty = true;
    }
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

// ---- Classes -------------------------------------------------------------------------------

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
    return static_cast<ATOM>(0xC000 + (classes.size() & 0x3FFF));
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    auto name = class_name_of(hwnd);
    auto n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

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
    auto cls = it->second;
    bool child = (style & WS_CHILD) != 0;
    if (child && !find(parent)) return 0;
    HWND h = new_handle();
    if (!h) return 0;

    auto w = std::make_unique<Window>();
    w->handle = h;
    w->cls = cls;
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->instance = instance;
    w->extra.assign(static_cast<std::size_t>(cls->window_extra), 0);
    if (child) {
        w->parent = parent;
        w->id = menu;
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    } else {
        w->owner = parent ? top_level_of(parent) : 0;
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) {
            width = std::max(sw - x, 0);
            height = std::max(sh - y, 0);
            w->fills_screen = x == 0 && y == 0;
        }
        w->menu = menu;
        if (!menu && cls->menu_name.valid() && !(style & WS_CHILD))
            w->menu = LoadMenu(cls->instance ? cls->instance : instance, cls->menu_name);
    }
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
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
    if (!find(h)) return 0;
    Window& made = must(h);
    RECT cr = client_screen_rect(made);
    POINT origin{cr.left, cr.top};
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
    w->destroying = true;
    bool top = w->parent == 0;

    if (top) {  // owned windows go first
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
        s.focus = 0;
        if (!find(old)->destroying || old == hwnd) SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    if (s.caret.owner && is_descendant(hwnd, s.caret.owner)) s.caret = Caret{};
    if (top && s.active == hwnd) activate_next_after(hwnd);

    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if (!find(hwnd)) return TRUE;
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
    std::erase_if(s.queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    s.windows.erase(hwnd);
    s.layout_dirty = true;
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return find(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd) {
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

namespace {

bool extra_fits(const std::vector<BYTE>& extra, int offset, int bytes) {
    return offset >= 0 &&
           static_cast<std::size_t>(offset) + static_cast<std::size_t>(bytes) <= extra.size();
}

}  // namespace

WORD GetWindowWord(HWND hwnd, int offset) {
    Window* w = find(hwnd);
    if (!w) return 0;
    if (offset == GWW_ID) return w->id;
    if (offset == GWW_HINSTANCE) return w->instance;
    if (offset == GWW_HWNDPARENT) return w->parent ? w->parent : w->owner;
    if (!extra_fits(w->extra, offset, 2)) return 0;
    auto o = static_cast<std::size_t>(offset);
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
    return static_cast<LONG>(static_cast<DWORD>(GetWindowWord(hwnd, offset)) |
                             (static_cast<DWORD>(GetWindowWord(hwnd, offset + 2)) << 16));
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
            if (!extra_fits(c.extra, offset, 2)) return 0;
            auto o = static_cast<std::size_t>(offset);
            return static_cast<WORD>(c.extra[o] | (c.extra[o + 1] << 8));
    }
}

// ---- Text ----------------------------------------------------------------------------------

void SetWindowText(HWND hwnd, const char* text) {
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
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
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    int got = GetWindowText(hwnd, out.data(), n + 1);
    out.resize(static_cast<std::size_t>(std::max(got, 0)));
    return out;
}

// ---- Placement -----------------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = find(hwnd);
    if (!w) return FALSE;
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    if (command == SW_MAXIMIZE && !w->parent) {
        w->rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        w->fills_screen = true;
        sys().layout_dirty = true;
        invalidate_all(hwnd);
    }
    if (show != static_cast<bool>(was)) {
        SendMessage(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
        if (!find(hwnd)) return was;
        set_visible(must(hwnd), show);
    }
    w = find(hwnd);
    if (!w) return was;
    bool activate = show && !w->parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                    command != SW_SHOWMINNOACTIVE;
    if (activate) {
        SetActiveWindow(hwnd);
    } else if (!show) {
        auto& s = sys();
        if (s.focus && is_descendant(hwnd, s.focus)) {
            HWND old = s.focus;
            s.focus = 0;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        if (!w->parent && s.active == hwnd) activate_next_after(hwnd);
    }
    return was;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = find(hwnd);
    if (!w) return FALSE;
    RECT r = w->rect;
    bool moved = false, sized = false;
    if (!(flags & SWP_NOMOVE)) {
        moved = x != r.left || y != r.top;
        OffsetRect(&r, x - r.left, y - r.top);
    }
    if (!(flags & SWP_NOSIZE)) {
        int ncx = std::max(cx, 0), ncy = std::max(cy, 0);
        sized = ncx != r.right - r.left || ncy != r.bottom - r.top;
        r.right = r.left + ncx;
        r.bottom = r.top + ncy;
    }
    if (moved || sized) {
        if (!(flags & SWP_NOSIZE) || !(flags & SWP_NOMOVE)) w->fills_screen = false;
        invalidate_all(hwnd);  // the area it leaves is repainted by its new owners
        w->rect = r;
        sys().layout_dirty = true;
        invalidate_all(hwnd);
    }
    if (!(flags & SWP_NOZORDER)) {
        auto& s = sys();
        auto& list = w->parent ? must(w->parent).children : s.top_levels;
        remove_handle(list, hwnd);
        if (after == HWND_BOTTOM)
            list.push_back(hwnd);
        else
            list.insert(list.begin(), hwnd);
        if (!w->parent) restack();
        s.layout_dirty = true;
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (!find(hwnd)) return TRUE;
    if (sized) {
        RECT client;
        GetClientRect(hwnd, &client);
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    }
    if (moved && find(hwnd)) {
        RECT cr = client_screen_rect(must(hwnd));
        POINT origin{cr.left, cr.top};
        if (must(hwnd).parent) ScreenToClient(must(hwnd).parent, &origin);
        SendMessage(hwnd, WM_MOVE, 0,
                    MAKELONG(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    }
    if (!(flags & SWP_NOACTIVATE) && find(hwnd) && !must(hwnd).parent &&
        (must(hwnd).style & WS_VISIBLE))
        SetActiveWindow(hwnd);
    return TRUE;
}

void GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    Window* w = find(hwnd);
    if (!w) {
        *rect = RECT{};
        return;
    }
    RECT c = client_screen_rect(*w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    Window* w = find(hwnd);
    *rect = w ? screen_rect(*w) : RECT{};
}

void ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = find(hwnd);
    if (!w || !point) return;
    RECT c = client_screen_rect(*w);
    point->x += c.left;
    point->y += c.top;
}

void ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = find(hwnd);
    if (!w || !point) return;
    RECT c = client_screen_rect(*w);
    point->x -= c.left;
    point->y -= c.top;
}

void BringWindowToTop(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w) return;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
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

// ---- Enabling, activation, focus, capture --------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = find(hwnd);
    if (!w) return FALSE;
    BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (static_cast<bool>(enable) == !was_disabled) return was_disabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    auto& s = sys();
    if (!enable && s.focus && is_descendant(hwnd, s.focus)) SetFocus(0);
    if (!enable && s.capture && is_descendant(hwnd, s.capture)) s.capture = 0;
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    if (find(hwnd)) invalidate_all(hwnd);
    return was_disabled;
}

HWND SetActiveWindow(HWND hwnd) {
    auto& s = sys();
    HWND top = top_level_of(hwnd);
    HWND old = s.active;
    if (!top || top == old) {
        if (top) BringWindowToTop(top);
        return old;
    }
    s.active = top;
    if (old && find(old)) {
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(top, 0));
        invalidate_nonclient(old);
    }
    if (!find(top)) return old;
    BringWindowToTop(top);
    invalidate_nonclient(top);
    SendMessage(top, WM_ACTIVATE, WA_ACTIVE, MAKELONG(old, 0));
    return old;
}

HWND SetFocus(HWND hwnd) {
    auto& s = sys();
    HWND old = s.focus;
    if (hwnd == old) return old;
    if (hwnd && !find(hwnd)) return 0;
    if (hwnd) {
        HWND top = top_level_of(hwnd);
        if (top != s.active) {
            SetActiveWindow(top);
            if (s.focus == hwnd) return old;
            old = s.focus;
        }
    }
    s.focus = hwnd;
    bring_into_view(hwnd);
    if (old && find(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && s.focus == hwnd && find(hwnd)) SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus() {
    return sys().focus;
}

HWND SetCapture(HWND hwnd) {
    auto& s = sys();
    HWND old = s.capture;
    s.capture = find(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture() {
    sys().capture = 0;
}

HWND GetCapture() {
    return sys().capture;
}

}  // namespace kvt
