// Invalidation, WM_PAINT, device contexts for windows, window frames, the caret, and showing
// the surface through the backend.
#include "state.h"

#include <algorithm>

namespace kvt::user {

namespace {

// Collects invalid areas per window, has the windows repaint them, and shows the finished surface.
// InvalidateRect marks a window, next_window_to_paint draws frames that are due and picks the next
// window for WM_PAINT, and that window's handler draws between BeginPaint and EndPaint. Device
// contexts draw straight onto the one shared surface, but a cell takes paint only from the window
// that owns it, so the layout is brought up to date before they are made. present then sets the
// caret and passes the surface to the backend.
DrawTarget target_for(HWND hwnd, bool whole_window) {
    Window& w = must(hwnd);
    RECT area = whole_window ? screen_rect(w) : client_screen_rect(w);
    DrawTarget t;
    t.surface = &sys().surface;
    t.origin = POINT{area.left, area.top};
    t.clip = area;
    if (whole_window) {
        // Client cells are kept out of a whole-window target, so filling the frame's background
        // does not wipe what the client area shows.
        RECT client = client_screen_rect(w);
        CellRect inner = cells_of(client);
        t.may_paint = [hwnd, inner](int col, int row) {
            return cell_owner(col, row) == hwnd && !inner.contains(col, row);
        };
    } else {
        t.may_paint = [hwnd](int col, int row) { return cell_owner(col, row) == hwnd; };
        std::string cls = class_name_of(hwnd);
        t.field = cls == "edit" || cls == "listbox";
    }
    return t;
}

// Goes from back to front, each parent before its children; a hidden window leaves out everything
// below it. Handles are gathered first and looked up again before each call, since f may destroy
// windows.
template <typename F>  // f(const Window&)
void for_each_in_paint_order(F&& f) {
    auto& s = sys();
    std::vector<HWND> order;
    std::function<void(HWND)> walk = [&](HWND h) {
        Window* w = find(h);
        if (!w || !(w->style & WS_VISIBLE)) return;
        order.push_back(h);
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) walk(*it);
    };
    for (auto it = s.top_levels.rbegin(); it != s.top_levels.rend(); ++it) walk(*it);
    for (HWND h : order)
        if (Window* w = find(h)) f(*w);
}

}  // namespace

void paint_frame(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w) return;
    // Cleared before the early return, so a window without a frame or menu does not stay due for
    // frame painting.
    w->nc_invalid = false;
    Insets in = nonclient_insets(*w);
    if (in.left == 0 && in.top == 0 && in.menu_top < 0) return;
    ensure_layout();
    HDC dc = create_dc(target_for(hwnd, true));
    RECT r = screen_rect(*w);
    // Coordinates count from the window's top left corner, which is the origin of this device
    // context.
    RECT whole{0, 0, r.right - r.left, r.bottom - r.top};
    bool dialog = w->dialog != nullptr;
    // A system color index plus 1 stands for the brush of that color.
    HBRUSH face = static_cast<HBRUSH>((dialog ? COLOR_BTNFACE : COLOR_WINDOW) + 1);
    FillRect(dc, &whole, face);
    if (in.left > 0) {
        draw_frame(dc, &whole, GetSysColor(COLOR_WINDOWFRAME),
                   dialog ? FrameLines::Double : FrameLines::Single);
        bool active = sys().active == hwnd;
        if ((w->style & WS_CAPTION) == WS_CAPTION && !w->text.empty()) {
            int n = static_cast<int>(w->text.size());
            // Centers the caption at one cell per character: 6 characters in 20 cells start at
            // cell 7. A longer caption starts at cell 1, beside the corner, and is clipped by bar.
            int x = std::max((whole.right - n * pixels_per_cell_x) / 2, pixels_per_cell_x);
            RECT bar{pixels_per_cell_x, 0, whole.right - pixels_per_cell_x, pixels_per_cell_y};
            SetBkColor(dc, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
            SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            ExtTextOut(dc, x, 0, ETO_CLIPPED, &bar, w->text.data(), static_cast<UINT>(n));
        }
        if (w->style & WS_SYSMENU) {
            SetBkColor(dc, GetSysColor(dialog ? COLOR_BTNFACE : COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWFRAME));
            TextOut(dc, pixels_per_cell_x, 0, "[x]", 3);
        }
    }
    if (in.menu_top >= 0) paint_menu_bar(hwnd, dc);
    delete_dc(dc);
}

// The walk goes on after a match, so frames that are due get painted in all visible windows,
// whatever the filter. The filter limits only which window is returned.
HWND next_window_to_paint(HWND filter) {
    ensure_layout();
    HWND found = 0;
    for_each_in_paint_order([&](const Window& w) {
        if (!find(w.handle)) return;
        if (w.nc_invalid) paint_frame(w.handle);
        if (!found && w.invalid && (filter == 0 || filter == w.handle)) found = w.handle;
    });
    return found;
}

// The caret is worked out afresh each time. It shows only while its hide count is 0, its owner is
// visible and the cell under it belongs to the owner, so an overlapping window hides it.
void present() {
    auto& s = sys();
    ensure_layout();
    s.surface.caret.reset();
    Window* owner = find(s.caret.owner);
    if (owner && s.caret.hide_count == 0 && IsWindowVisible(owner->handle)) {
        RECT c = client_screen_rect(*owner);
        int x = c.left + s.caret.pos.x, y = c.top + s.caret.pos.y;
        int col = cell_columns(x, x + pixels_per_cell_x).first;
        int row = cell_rows(y, y + pixels_per_cell_y).first;
        if (cell_owner(col, row) == owner->handle) s.surface.caret = CellPos{col, row};
    }
    if (s.backend) s.backend->present(s.surface);
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

// A null rect means the whole client area, and a zero handle means every top-level window. Areas
// add up to one bounding rectangle: (0,0,10,10) and (20,20,30,30) become (0,0,30,30). A later call
// without erase does not cancel an earlier request to erase.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (hwnd == 0) {
        for (HWND t : sys().top_levels) invalidate_all(t);
        return;
    }
    Window* w = find(hwnd);
    if (!w) return;
    RECT client;
    GetClientRect(hwnd, &client);
    RECT r = client;
    if (rect && !IntersectRect(&r, rect, &client)) return;
    if (IsRectEmpty(&r)) return;
    if (w->invalid)
        UnionRect(&w->invalid_rect, &w->invalid_rect, &r);
    else
        w->invalid_rect = r;
    w->invalid = true;
    if (erase) w->erase = true;
}

// Takes over the pending area and clips drawing to it; for a window with nothing invalid that area
// is empty. The erase flag is read before the reset, and fErase ends up TRUE only if WM_ERASEBKGND
// was sent and its handler returned 0.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = find(hwnd);
    if (!w || !ps) return 0;
    ensure_layout();
    w = find(hwnd);
    HDC dc = create_dc(target_for(hwnd, false));
    ps->hdc = dc;
    ps->rcPaint = w->invalid ? w->invalid_rect : RECT{};
    intersect_dc_clip(dc, ps->rcPaint);
    bool erase = w->erase;
    w->invalid = false;
    w->erase = false;
    w->invalid_rect = RECT{};
    ps->fErase = FALSE;
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    return dc;
}

void EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps) delete_dc(ps->hdc);
}

HDC GetWindowDC(HWND hwnd) {
    if (!find(hwnd)) return 0;
    ensure_layout();
    return create_dc(target_for(hwnd, true));
}

int ReleaseDC(HWND, HDC dc) {
    // Asked before the deletion, as the handle would no longer be known afterwards.
    bool had = is_dc(dc);
    delete_dc(dc);
    return had ? 1 : 0;
}

// Paints the window and its visible descendants at once, without going through the queue. Each
// handle is looked up again because an earlier handler may have destroyed the window.
void UpdateWindow(HWND hwnd) {
    if (!find(hwnd)) return;
    ensure_layout();
    std::vector<HWND> order;
    std::function<void(HWND)> walk = [&](HWND h) {
        Window* w = find(h);
        if (!w || !(w->style & WS_VISIBLE)) return;
        order.push_back(h);
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) walk(*it);
    };
    walk(hwnd);
    for (HWND h : order) {
        Window* w = find(h);
        if (!w) continue;
        if (w->nc_invalid) paint_frame(h);
        if (find(h) && must(h).invalid) {
            SendMessage(h, WM_PAINT, 0, 0);
            if (Window* after = find(h)) after->invalid = false;
        }
    }
    // A program that shows progress while it works takes no messages: what a closed window
    // left uncovered is painted now, so no ghost of it stays on the screen.
    paint_and_present();
}

void paint_and_present() {
    static bool painting = false;  // a window's WM_PAINT may update another window
    if (painting) return;
    // The destructor resets the flag even when a handler throws; otherwise no later call would
    // paint.
    struct Flag {
        Flag() { painting = true; }
        ~Flag() { painting = false; }
    } flag;
    // The limit ends the loop if handlers keep invalidating windows; the surface is shown either
    // way.
    for (int guard = 0; guard < 100000; ++guard) {
        HWND h = next_window_to_paint(0);
        if (!h) break;
        SendMessage(h, WM_PAINT, 0, 0);
        // A handler that never calls BeginPaint leaves the flag set, and the same window would be
        // picked again and again.
        if (Window* w = find(h)) w->invalid = false;
    }
    present();
}

Surface& screen_surface() {
    return sys().surface;
}

// ---- Carets --------------------------------------------------------------------------------

BOOL CreateCaret(HWND hwnd, HGDIOBJ, int, int) {
    // The caret starts with a hide count of 1, so it appears only after one ShowCaret.
    if (!find(hwnd)) return FALSE;
    sys().caret = Caret{hwnd, POINT{}, 1};
    return TRUE;
}

BOOL DestroyCaret() {
    sys().caret = Caret{};
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    auto& c = sys().caret;
    if (!c.owner) return FALSE;
    c.pos = POINT{x, y};
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    auto& c = sys().caret;
    if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
    // The count stops at 0, so extra calls are not saved up against a later hide.
    if (c.hide_count > 0) --c.hide_count;
    return TRUE;
}

}  // namespace kvt
