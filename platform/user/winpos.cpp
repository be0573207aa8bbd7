// Window positions: showing and hiding, moving and sizing, Z order, and the coordinates of
// windows on the screen.
#include "state.h"

#include <algorithm>
#include <functional>

namespace kvt::user {

namespace {

// Changes where windows lie, how they stack and whether they show, and tells their procedures
// about it. Changes to rectangles, order or visibility set layout_dirty so that cell ownership is
// worked out again, and newly shown or moved windows are invalidated as well. SetWindowPos applies
// the new geometry and order first, then shows or hides through ShowWindow, and only then sends
// WM_SIZE and WM_MOVE. restack settles the order of top-level windows after each change to it.
// Windows are looked up again after messages, since a procedure may have destroyed them.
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

void restack() {
    auto& s = sys();
    // Owned windows follow right above their owners; topmost ones stay at the very top.
    std::vector<HWND> order;
    std::vector<HWND> base(s.top_levels.rbegin(), s.top_levels.rend());  // bottom first
    // Adds a window and then, recursively, those it owns, so each owned window lands above its
    // owner. With B, D, A from the top and D owned by B, base is A, D, B; the order becomes A, B,
    // D, which puts D on top. The search at the start keeps a window from being added twice and
    // ends the recursion if owners form a loop.
    std::function<void(HWND)> place = [&](HWND h) {
        if (std::find(order.begin(), order.end(), h) != order.end()) return;
        order.push_back(h);
        for (HWND o : base) {
            Window* ow = find(o);
            if (ow && ow->owner == h) place(o);
        }
    };
    // Starts from windows without a living owner; the others are reached through their owners.
    for (HWND h : base) {
        Window* w = find(h);
        if (w && (!w->owner || !find(w->owner))) place(h);
    }
    // Picks up windows not reached from such a root, for example those whose owners form a loop,
    // so none drops out of the list.
    for (HWND h : base) place(h);
    // Moves topmost windows to the end, which is the top once the list is reversed. The partition
    // is stable, so the order within both groups stays as placed.
    std::stable_partition(order.begin(), order.end(), [](HWND h) { return !must(h).topmost; });
    std::vector<HWND> top_first(order.rbegin(), order.rend());
    // The layout is marked dirty only when the order really changed.
    if (top_first != s.top_levels) {
        s.top_levels = std::move(top_first);
        s.layout_dirty = true;
    }
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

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
        // The procedure hears of the change before the style bit is switched, and may destroy the
        // window meanwhile.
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
            // A hidden window must not keep the keyboard, nor may a child inside it. Focus is
            // cleared before the message goes out.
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
        // Shifts the whole rectangle, so the size survives a move without a resize. Moving a
        // window at 10,10 to 30,10 shifts it by 20,0.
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
        // Children are ordered within their parent's list, top-level windows in the system's. In
        // both the first entry is on top.
        auto& list = w->parent ? must(w->parent).children : s.top_levels;
        remove_handle(list, hwnd);
        if (after == HWND_BOTTOM)
            list.push_back(hwnd);
        else
            list.insert(list.begin(), hwnd);
        // Raising a window can put it above windows it owns or above topmost ones; restack sets
        // that right. Children need no such step.
        if (!w->parent) restack();
        s.layout_dirty = true;
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // ShowWindow runs procedures, so the window may be gone here. The position was already
    // applied, hence TRUE.
    if (!find(hwnd)) return TRUE;
    if (sized) {
        RECT client;
        GetClientRect(hwnd, &client);
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    }
    // Checked again because the WM_SIZE procedure may have destroyed the window.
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
    // Position and size are masked out by the flags, so the zeros are ignored and only the order
    // changes.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace kvt
