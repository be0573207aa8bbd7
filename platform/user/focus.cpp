// Enabling, activation, the keyboard focus and the mouse capture.
#include "state.h"

namespace kvt::user {

// Keeps track of the active window, the keyboard focus and the mouse capture, all held in the
// shared system state. Focusing a window first activates its top-level window, and disabling one
// takes focus and capture away from what lies inside it. When the active window leaves, its
// visible owner is preferred as successor, then the first usable top-level window. Messages sent
// on the way can destroy windows or move the focus again, so handles and state are checked once
// more after them.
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
            // This is the system's class name for popup menus, which must not become the active
            // window.
            if (t->cls && t->cls->name == "#32768") continue;
            next = h;
            break;
        }
    // Cleared first, so SetActiveWindow finds no old window and sends the leaving one no
    // WM_ACTIVATE.
    if (s.active == leaving) s.active = 0;
    if (next) SetActiveWindow(next);
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = find(hwnd);
    if (!w) return FALSE;
    BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Already in the wanted state, so no WM_ENABLE is sent.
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
    // Set before any message goes out, so handlers that ask already see the new active window.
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
            // A WM_ACTIVATE handler may have focused this very window; its focus messages have
            // then been sent.
            if (s.focus == hwnd) return old;
            // Activation may have moved the focus elsewhere, and that window is the one to get
            // WM_KILLFOCUS.
            old = s.focus;
        }
    }
    s.focus = hwnd;
    bring_into_view(hwnd);
    if (old && find(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // The WM_KILLFOCUS handler may have moved the focus on, which makes this message out of date.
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
