// Rectangle arithmetic and the rule that maps pixels onto the cell grid.
#include <kvt/gdi.h>

#include <algorithm>

namespace kvt {

namespace {

// Rounds a / b up for any sign of a (b > 0).
int ceil_div(int a, int b) {
    // Division truncates toward zero, which already rounds a negative quotient up: with b = 8, -7
    // gives 0, and 9 gives 16 / 8 = 2.
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

}  // namespace

// Negative amounts shrink the rectangle and may turn it inside out, which IsRectEmpty reports as
// empty.
void InflateRect(RECT* rect, int dx, int dy) {
    if (!rect) return;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
}

void OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect) return;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

BOOL IsRectEmpty(const RECT* rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(const RECT* rect, POINT p) {
    // Left and top are inside, right and bottom are not, so adjoining rectangles never share a
    // point.
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // Built in a local first, so `out` may be the same rectangle as `a` or `b`.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *out = RECT{};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // An empty rectangle is left out; otherwise a zero one would stretch the union to the origin.
    if (IsRectEmpty(a)) {
        *out = IsRectEmpty(b) ? RECT{} : *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(out);
}

// A column belongs to the span when its middle pixel lies in [left, right). With cells 8 wide,
// left = 4 gives column 0 and left = 5 gives column 1. Rectangles that share an edge therefore
// never claim the same column, and a very narrow one may cover none.
CellSpan cell_columns(int left, int right) {
    constexpr int half = pixels_per_cell_x / 2;
    return CellSpan{ceil_div(left - half, pixels_per_cell_x),
                    ceil_div(right - half, pixels_per_cell_x)};
}

CellSpan cell_rows(int top, int bottom) {
    constexpr int half = pixels_per_cell_y / 2;
    return CellSpan{ceil_div(top - half, pixels_per_cell_y),
                    ceil_div(bottom - half, pixels_per_cell_y)};
}

CellRect cells_of(const RECT& r) {
    return CellRect{cell_columns(r.left, r.right), cell_rows(r.top, r.bottom)};
}

// Inverse of cells_of for one cell: mapping this rectangle back gives the same column and row.
RECT cell_pixels(int col, int row) {
    return RECT{col * pixels_per_cell_x, row * pixels_per_cell_y, (col + 1) * pixels_per_cell_x,
                (row + 1) * pixels_per_cell_y};
}

char32_t cell_char(unsigned char byte) {
    // The programs' texts are in the Windows code page: Latin-1 with typographic marks in
    // 0x80..0x9F.
    static constexpr char32_t windows_80_9f[32] = {
        U'\u20AC', U' ',      U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',
        U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', U' ',      U'\u017D', U' ',
        U' ',      U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',
        U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', U' ',      U'\u017E', U'\u0178'};
    // Control characters become blanks, so each byte still fills one cell and byte counts equal
    // column counts.
    if (byte < 0x20 || byte == 0x7F) return U' ';
    if (byte >= 0x80 && byte < 0xA0) return windows_80_9f[byte - 0x80];
    return static_cast<char32_t>(byte);
}

}  // namespace kvt
