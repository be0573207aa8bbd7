// Where windows are: frame sizes, screen rectangles, and which window shows each cell.
//
// Every cell of the surface belongs to the topmost visible window that covers it, a child
// taking the cells of its parent's client area it covers. A window paints only its own cells,
// so windows never paint over each other and a window that is uncovered repaints just the
// cells it gets back. Group boxes are the one exception to the stacking of siblings: they lie
// under the controls they surround.
#include "state.h"

#include <algorithm>

namespace kvt::user {

namespace {

constexpr int border_x = pixels_per_cell_x;
constexpr int border_y = pixels_per_cell_y;

bool has_frame(const Window& w) {
    if (w.parent) return false;
    if (!(w.style & WS_POPUP)) return true;  // overlapped windows always have one
    if (w.style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) return true;
    return w.dialog && (w.style & DS_MODALFRAME);
}

void assign(std::vector<HWND>& map, const Surface& surface, const Window& w, const RECT& clip) {
    RECT r = screen_rect(w), visible;
    if (!IntersectRect(&visible, &r, &clip)) return;
    CellRect cells = cells_of(visible);
    for (int row = std::max(cells.rows.first, 0); row < std::min(cells.rows.end, surface.rows());
         ++row)
        for (int col = std::max(cells.cols.first, 0);
             col < std::min(cells.cols.end, surface.cols()); ++col)
            map[static_cast<std::size_t>(row * surface.cols() + col)] = w.handle;
    RECT client = client_screen_rect(w), inner;
    if (!IntersectRect(&inner, &client, &visible)) return;
    std::vector<const Window*> order;  // bottom first
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        const Window* c = find(*it);
        if (c && (c->style & WS_VISIBLE) && is_group_box(*c)) order.push_back(c);
    }
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        const Window* c = find(*it);
        if (c && (c->style & WS_VISIBLE) && !is_group_box(*c)) order.push_back(c);
    }
    for (const Window* c : order) assign(map, surface, *c, inner);
}

void invalidate_cell(Window& w, int col, int row) {
    RECT client = client_screen_rect(w);
    RECT cell = cell_pixels(col, row);
    POINT centre{cell.left + pixels_per_cell_x / 2, cell.top + pixels_per_cell_y / 2};
    if (PtInRect(&client, centre)) {
        OffsetRect(&cell, -client.left, -client.top);
        if (w.invalid)
            UnionRect(&w.invalid_rect, &w.invalid_rect, &cell);
        else
            w.invalid_rect = cell;
        w.invalid = true;
        w.erase = true;
    } else {
        w.nc_invalid = true;
    }
}

}  // namespace

Insets nonclient_insets(const Window& w) {
    Insets in;
    if (has_frame(w)) {
        in.left = in.right = border_x;
        in.top = in.bottom = border_y;
    }
    if (!w.parent && w.menu) {
        in.menu_top = in.top;
        in.top += pixels_per_cell_y;
    }
    return in;
}

RECT screen_rect(const Window& w) {
    RECT r = w.rect;
    if (w.parent)
        if (const Window* p = find(w.parent)) {
            RECT pc = client_screen_rect(*p);
            OffsetRect(&r, pc.left, pc.top);
        }
    return r;
}

RECT client_screen_rect(const Window& w) {
    RECT r = screen_rect(w);
    Insets in = nonclient_insets(w);
    RECT c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

bool is_group_box(const Window& w) {
    return w.cls && w.cls->name == "button" && (w.style & BS_TYPEMASK) == BS_GROUPBOX;
}

void ensure_layout() {
    auto& s = sys();
    const std::size_t n = static_cast<std::size_t>(s.surface.cols() * s.surface.rows());
    bool fresh = s.cell_owner.size() != n;
    if (!s.layout_dirty && !fresh) return;
    s.layout_dirty = false;
    std::vector<HWND> map(n, 0);
    RECT screen{0, 0, s.surface.cols() * pixels_per_cell_x, s.surface.rows() * pixels_per_cell_y};
    for (auto it = s.top_levels.rbegin(); it != s.top_levels.rend(); ++it) {
        const Window* w = find(*it);
        if (w && (w->style & WS_VISIBLE)) assign(map, s.surface, *w, screen);
    }
    const COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
    for (int row = 0; row < s.surface.rows(); ++row)
        for (int col = 0; col < s.surface.cols(); ++col) {
            auto i = static_cast<std::size_t>(row * s.surface.cols() + col);
            if (!fresh && map[i] == s.cell_owner[i]) continue;
            if (map[i] == 0)
                s.surface.put(col, row, Cell{U' ', RGB(0, 0, 0), desktop, false});
            else
                invalidate_cell(must(map[i]), col, row);
        }
    s.cell_owner = std::move(map);
}

HWND cell_owner(int col, int row) {
    auto& s = sys();
    if (!s.surface.contains(col, row)) return 0;
    auto i = static_cast<std::size_t>(row * s.surface.cols() + col);
    return i < s.cell_owner.size() ? s.cell_owner[i] : 0;
}

void invalidate_all(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w) return;
    w->nc_invalid = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    for (HWND c : w->children) invalidate_all(c);
}

void invalidate_nonclient(HWND hwnd) {
    if (Window* w = find(hwnd)) w->nc_invalid = true;
}

}  // namespace kvt::user
