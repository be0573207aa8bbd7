// Where dialogs stand on the screen: centred over their owners and kept on the screen (also
// when the screen changes size), moved to show the control that takes the focus when they are
// bigger than the screen, and moved by dragging their caption with the mouse.
#include "state.h"

#include <algorithm>

namespace kvt::user {

namespace {

int screen_width() {
    return GetSystemMetrics(SM_CXSCREEN);
}
int screen_height() {
    return GetSystemMetrics(SM_CYSCREEN);
}

// Down to whole cells, so that frames and text fall on the grid.
int cell_floor(int pixels, int cell) {
    return pixels >= 0 ? pixels / cell * cell : -((-pixels + cell - 1) / cell * cell);
}

// The nearest place where as much of the window as fits shows, its top left first.
POINT clamped_to_screen(int x, int y, int width, int height) {
    x = std::max(0, std::min(x, screen_width() - width));
    y = std::max(0, std::min(y, screen_height() - height));
    return POINT{x, y};
}

void move_to(HWND hwnd, POINT at) {
    Window* w = find(hwnd);
    if (!w || (at.x == w->rect.left && at.y == w->rect.top)) return;
    SetWindowPos(hwnd, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void centre_over_owner(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w || w->parent) return;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    RECT area{0, 0, screen_width(), screen_height()};
    POINT grain{0, 0};
    if (Window* o = find(w->owner); o && (o->style & WS_VISIBLE)) {
        area = screen_rect(*o);
        // A dialog's controls fall on the cells as they do over its owner's client area.
        RECT client = client_screen_rect(*o);
        grain = POINT{client.left - cell_floor(client.left, pixels_per_cell_x),
                      client.top - cell_floor(client.top, pixels_per_cell_y)};
    }
    int x = cell_floor(area.left + (area.right - area.left - width) / 2, pixels_per_cell_x);
    int y = cell_floor(area.top + (area.bottom - area.top - height) / 2, pixels_per_cell_y);
    POINT at = clamped_to_screen(x, y, width + grain.x, height + grain.y);
    move_to(hwnd, POINT{at.x + grain.x, at.y + grain.y});
}

void recentre_dialogs() {
    std::vector<HWND> tops = sys().top_levels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)  // owners before what they own
        if (Window* w = find(*it); w && w->dialog) centre_over_owner(*it);
}

void bring_into_view(HWND control) {
    Window* c = find(control);
    if (!c || !c->parent) return;
    HWND top = top_level_of(control);
    Window* t = find(top);
    if (!t || !t->dialog) return;
    RECT tr = screen_rect(*t), cr = screen_rect(*c);
    int sw = screen_width(), sh = screen_height();
    auto shift = [](int first, int end, int limit, int cell) {
        if (end > limit) return -cell_floor(end - limit + cell - 1, cell);
        if (first < 0) return cell_floor(-first + cell - 1, cell);
        return 0;
    };
    int dx = shift(cr.left, cr.right, sw, pixels_per_cell_x);
    int dy = shift(cr.top, cr.bottom, sh, pixels_per_cell_y);
    if (dx == 0 && dy == 0) return;
    move_to(top, POINT{tr.left + dx, tr.top + dy});
}

void drag_window(HWND hwnd, POINT start) {
    Window* w = find(hwnd);
    if (!w || w->parent || w->fills_screen) return;
    const RECT from = w->rect;
    const int width = from.right - from.left, height = from.bottom - from.top;
    auto place = [&](POINT p) {
        int x = from.left + cell_floor(p.x - start.x + pixels_per_cell_x / 2, pixels_per_cell_x);
        int y = from.top + cell_floor(p.y - start.y + pixels_per_cell_y / 2, pixels_per_cell_y);
        // The caption stays within reach; a window bigger than the screen may go as far up or
        // left as it takes to show its other edge.
        x = std::clamp(x, std::min(0, screen_width() - width),
                       std::max(0, screen_width() - 4 * pixels_per_cell_x));
        y = std::clamp(y, std::min(0, screen_height() - height),
                       std::max(0, screen_height() - pixels_per_cell_y));
        move_to(hwnd, POINT{x, y});
    };
    SetCapture(hwnd);
    for (;;) {
        MSG m;
        if (!GetMessage(&m, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!find(hwnd) || GetCapture() != hwnd) break;
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            place(m.pt);
            if (m.message == WM_LBUTTONUP) break;
        } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            move_to(hwnd, POINT{from.left, from.top});
            break;
        } else if (!(m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) &&
                   !(m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)) {
            DispatchMessage(&m);
        }
    }
    if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace kvt::user
