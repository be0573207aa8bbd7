// Painting: rectangles, colours, brushes and device contexts over the cell surface.
//
// Coordinates are pixels; a pixel is an eighth of a cell across and a sixteenth of one down,
// so an 80 x 30 surface is 640 x 480 pixels and pixel arithmetic written for a screen works
// unchanged. Where a shape meets the grid, one rule decides: a cell belongs to a rectangle
// when the rectangle holds the cell's centre pixel (column c spans x 8c .. 8c+7, centre 8c+4;
// row r spans y 16r .. 16r+15, centre 16r+8). Two rectangles that share an edge therefore
// split the cells between them without gap or overlap, and one character of text (8 x 16
// pixels) always lands in exactly one cell.
//
//   FillRect     every cell of the rectangle: a blank in the brush colour.
//   FrameRect    the outer ring of the rectangle's cells, in line-drawing characters in the
//                brush colour over the background already there.
//   ExtTextOut   one cell per character; ETO_OPAQUE first fills the rectangle with the
//                background colour, ETO_CLIPPED keeps the characters to the rectangle's cells.
//   GetTextExtent  8 pixels per character across, 16 down.
//
// A device context is made by the window system (BeginPaint) and paints only the cells
// its window shows on the screen.
#pragma once

#include <kvt/backend.h>
#include <kvt/winconst.h>
#include <kvt/windef.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvt {

// ---- Rectangles ----------------------------------------------------------------------------
void InflateRect(RECT* rect, int dx, int dy);
void OffsetRect(RECT* rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);  // FALSE (and empty) if disjoint
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);

// ---- The cell grid -------------------------------------------------------------------------
// Cells [first, end) along one axis.
struct CellSpan {
    int first = 0;
    int end = 0;
    bool empty() const { return end <= first; }
    friend bool operator==(const CellSpan&, const CellSpan&) = default;
};
CellSpan cell_columns(int left, int right);  // the columns whose centre lies in [left, right)
CellSpan cell_rows(int top, int bottom);     // the rows whose centre lies in [top, bottom)
// The cell rectangle (in cells) of a pixel rectangle.
struct CellRect {
    CellSpan cols;
    CellSpan rows;
    bool empty() const { return cols.empty() || rows.empty(); }
    bool contains(int col, int row) const {
        return col >= cols.first && col < cols.end && row >= rows.first && row < rows.end;
    }
};
CellRect cells_of(const RECT& pixels);
// The pixel rectangle that a cell spans.
RECT cell_pixels(int col, int row);

// The character a cell shows for one byte of a program's text (Latin-1 above 0x7F).
char32_t cell_char(unsigned char byte);

// ---- Colours and objects -------------------------------------------------------------------
DWORD GetSysColor(int index);
HGDIOBJ GetStockObject(int object);
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ object);
// The colour a brush paints with; nothing for the null brush or a handle that is no brush.
// A class background of COLOR_x + 1 is the brush of system colour x.
std::optional<COLORREF> brush_color(HBRUSH brush);

// ---- Device contexts -----------------------------------------------------------------------
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF SetTextColor(HDC dc, COLORREF color);

int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                const int* dx = nullptr);
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
DWORD GetTextExtent(HDC dc, const char* text, int count);  // MAKELONG(width, height)
// Lines of text in a rectangle: DT_LEFT/DT_CENTER/DT_RIGHT, DT_VCENTER with DT_SINGLELINE,
// DT_WORDBREAK, DT_CALCRECT; "&x" underlines x unless DT_NOPREFIX ("&&" is one "&").
// Returns the height of the text in pixels. A count of -1 means up to the NUL.
int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format);

// Our own: a frame in single or double lines, in `color` (FrameRect draws single lines). A
// Separator is one row: a single line with tees at its ends, to join the frame around it.
enum class FrameLines { Single, Double, Separator };
void draw_frame(HDC dc, const RECT* rect, COLORREF color, FrameLines lines);

// ---- For the window system -----------------------------------------------------------------
// Where a new device context paints: its (0, 0) is the screen pixel `origin`, it never touches
// a cell outside `clip` (screen pixels) or one for which `may_paint(col, row)` is false.
struct DrawTarget {
    Surface* surface = nullptr;
    POINT origin;
    RECT clip;
    std::function<bool(int col, int row)> may_paint;
    bool field = false;  // every cell painted is marked as part of a field (Cell::field)
};
HDC create_dc(DrawTarget target);
void delete_dc(HDC dc);
// Narrows a context's clip to `rect` (its own coordinates), as a paint's update rectangle does.
void intersect_dc_clip(HDC dc, const RECT& rect);
bool is_dc(HDC dc);

}  // namespace kvt
