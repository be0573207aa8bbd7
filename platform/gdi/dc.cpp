// Device contexts and the drawing calls that put cells on the surface.
#include <kvt/gdi.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace kvt {

namespace {

// One context's drawing state. Drawing calls take coordinates relative to `target.origin`, while
// `target.clip` is kept in surface pixels, so a rectangle must be offset by the origin before it
// meets the clip.
struct DcState {
    DrawTarget target;
    COLORREF text = RGB(0, 0, 0);
    COLORREF bk = RGB(255, 255, 255);
};

// `next` is the handle to try first. Numbering starts at 1 because create_dc returns 0 for
// failure.
struct DcTable {
    std::map<HDC, DcState> dcs;
    HDC next = 1;
};

DcTable& table() {
    static DcTable t;
    return t;
}

// The pointer leads into a std::map node, so it stays valid while other contexts come and go, but
// not past delete_dc of this one.
DcState* find(HDC dc) {
    auto& dcs = table().dcs;
    auto it = dcs.find(dc);
    return it == dcs.end() ? nullptr : &it->second;
}

// The cells a context may touch within a rectangle of its own coordinates.
CellRect clip_cells(const DcState& s, const RECT& own) {
    RECT screen = own;
    OffsetRect(&screen, s.target.origin.x, s.target.origin.y);
    RECT r;
    // With no overlap the result is a default CellRect rather than the mapping of a zero
    // rectangle.
    if (!IntersectRect(&r, &screen, &s.target.clip)) return CellRect{};
    return cells_of(r);
}

// The surface test comes first because callers read the cell with at() right after a true result.
// A target without a `may_paint` callback allows each cell on the surface.
bool may_paint(const DcState& s, int col, int row) {
    if (!s.target.surface || !s.target.surface->contains(col, row)) return false;
    return !s.target.may_paint || s.target.may_paint(col, row);
}

template <typename F>  // f(Cell&) changes the cell in place
void change_cells(DcState& s, const CellRect& cells, F&& f) {
    for (int r = cells.rows.first; r < cells.rows.end; ++r)
        for (int c = cells.cols.first; c < cells.cols.end; ++c) {
            if (!may_paint(s, c, r)) continue;
            // Works on a copy and writes it back through put(), which compares old and new, so a
            // repaint with the same content marks nothing as changed.
            Cell cell = s.target.surface->at(c, r);
            f(cell);
            cell.field = s.target.field;
            s.target.surface->put(c, r, cell);
        }
}

// The clip in the context's own coordinates. It undoes the offset that clip_cells applies, so
// passing the result there yields exactly the context's clip.
RECT whole_clip(const DcState& s) {
    RECT r = s.target.clip;
    OffsetRect(&r, -s.target.origin.x, -s.target.origin.y);
    return r;
}

struct Glyph {
    char32_t ch;
    bool underline;
};

// Puts a run of characters with its first at (x, y) of the context, on its background colour.
void put_glyphs(DcState& s, int x, int y, const std::vector<Glyph>& glyphs, const RECT* clip) {
    int sx = x + s.target.origin.x;
    int sy = y + s.target.origin.y;
    // Only the start is rounded to the grid; later glyphs take the following columns, so rounding
    // never opens a gap or overlap within a run.
    int col0 = cell_columns(sx, sx + pixels_per_cell_x).first;
    int row = cell_rows(sy, sy + pixels_per_cell_y).first;
    CellRect allowed = clip_cells(s, clip ? *clip : whole_clip(s));
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        int col = col0 + static_cast<int>(i);
        // Skips single glyphs instead of ending the run, since a run may start left of the clip
        // and enter it later.
        if (!allowed.contains(col, row) || !may_paint(s, col, row)) continue;
        Cell cell = s.target.surface->at(col, row);
        cell.ch = glyphs[i].ch;
        cell.fg = s.text;
        cell.bg = s.bk;
        cell.underline = glyphs[i].underline;
        cell.field = s.target.field;
        s.target.surface->put(col, row, cell);
    }
}

std::vector<Glyph> plain_glyphs(const char* text, std::size_t count) {
    std::vector<Glyph> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({cell_char(static_cast<unsigned char>(text[i])), false});
    return out;
}

// A negative count means zero-terminated text. Null is tested first so that length() never reads
// through it.
std::size_t text_length(const char* text, int count) {
    if (!text) return 0;
    if (count < 0) return std::char_traits<char>::length(text);
    return static_cast<std::size_t>(count);
}

struct Line {
    std::vector<Glyph> glyphs;
};

// Splits text into lines for DrawText: prefix handling, line ends, and word breaks at `width`
// characters when asked for.
std::vector<Line> layout_lines(std::string_view text, UINT format, int width_chars) {
    // Starts with one line, so even empty text has the height of one row.
    std::vector<Line> lines(1);
    bool prefix = !(format & DT_NOPREFIX);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') continue;
        if (c == '\n') {
            if (format & DT_SINGLELINE)
                lines.back().glyphs.push_back({U' ', false});
            else
                lines.emplace_back();
            continue;
        }
        bool underline = false;
        // "&Yes" gives an underlined Y, "&&" gives one plain ampersand, and an ampersand at the
        // very end is dropped.
        if (prefix && c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                ++i;
            } else if (i + 1 < text.size()) {
                c = text[++i];
                underline = true;
            } else {
                continue;
            }
        }
        lines.back().glyphs.push_back({cell_char(static_cast<unsigned char>(c)), underline});
    }
    // A width of zero or less must not reach the wrapping below: with no room for a character,
    // `start` would not advance.
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || width_chars <= 0) return lines;
    std::vector<Line> wrapped;
    for (auto& line : lines) {
        auto& g = line.glyphs;
        std::size_t start = 0;
        // The loop below adds nothing for an empty line, so it is added here to keep blank lines
        // between paragraphs.
        if (g.empty()) wrapped.emplace_back();
        while (start < g.size()) {
            std::size_t w = static_cast<std::size_t>(width_chars);
            if (g.size() - start <= w) {
                wrapped.push_back({{g.begin() + static_cast<long>(start), g.end()}});
                break;
            }
            // Break after the last blank that fits; a word longer than the line is cut.
            std::size_t cut = start + w;
            // A blank at `cut` itself counts, so a word may fill the line exactly. With width 7,
            // "one two three" has its blank at index 7 and splits into "one two" and "three". If
            // the search falls back to `start`, the word is cut: "abcdefghij" at width 4 becomes
            // "abcd", "efgh", "ij".
            std::size_t brk = cut;
            while (brk > start && g[brk].ch != U' ') --brk;
            if (brk == start) brk = cut;
            std::size_t end = brk;
            while (end > start && g[end - 1].ch == U' ') --end;
            wrapped.push_back(
                {{g.begin() + static_cast<long>(start), g.begin() + static_cast<long>(end)}});
            // Blanks at the break belong to neither line, so the next one starts with a word.
            start = brk;
            while (start < g.size() && g[start].ch == U' ') ++start;
        }
    }
    return wrapped;
}

// Draws the border cells only and leaves each cell's background as it was. Position in the ring
// comes from the unclipped rectangle, so a partly hidden frame shows its true edges, not new ones
// along the clip.
void frame_cells(DcState& s, const RECT& rect, COLORREF color, FrameLines lines) {
    CellRect cells = clip_cells(s, rect);
    RECT screen = rect;
    OffsetRect(&screen, s.target.origin.x, s.target.origin.y);
    CellRect full = cells_of(screen);  // the ring is that of the whole rectangle
    if (full.empty()) return;
    bool dbl = lines == FrameLines::Double;
    // The span ends are exclusive; c1 and r1 are the last column and row inside the ring.
    int c0 = full.cols.first, c1 = full.cols.end - 1;
    int r0 = full.rows.first, r1 = full.rows.end - 1;
    auto glyph_at = [&](int c, int r) -> char32_t {
        bool top = r == r0, bottom = r == r1, left = c == c0, right = c == c1;
        // A separator is a single line on the top row, with tees at its ends to join the sides of
        // a surrounding frame; other rows stay untouched.
        if (lines == FrameLines::Separator)
            return r != r0 ? 0 : left ? U'\u251C' : right ? U'\u2524' : U'\u2500';
        // The shapes one cell high or wide must be settled before the corner tests, because there
        // one cell is both top and bottom, or both left and right.
        if (r0 == r1 && c0 == c1) return U'\u25A1';
        if (r0 == r1) return left ? U'[' : right ? U']' : (dbl ? U'\u2550' : U'\u2500');
        if (c0 == c1) return dbl ? U'\u2551' : U'\u2502';
        if (top && left) return dbl ? U'\u2554' : U'\u250C';
        if (top && right) return dbl ? U'\u2557' : U'\u2510';
        if (bottom && left) return dbl ? U'\u255A' : U'\u2514';
        if (bottom && right) return dbl ? U'\u255D' : U'\u2518';
        if (top || bottom) return dbl ? U'\u2550' : U'\u2500';
        if (left || right) return dbl ? U'\u2551' : U'\u2502';
        // Zero marks the interior, which the loop below skips.
        return 0;
    };
    for (int r = cells.rows.first; r < cells.rows.end; ++r)
        for (int c = cells.cols.first; c < cells.cols.end; ++c) {
            char32_t g = glyph_at(c, r);
            if (!g || !may_paint(s, c, r)) continue;
            Cell cell = s.target.surface->at(c, r);
            cell.ch = g;
            cell.fg = color;
            cell.underline = false;
            cell.field = s.target.field;
            s.target.surface->put(c, r, cell);
        }
}

}  // namespace

HDC create_dc(DrawTarget target) {
    auto& t = table();
    // Handles run from 1 to 0xFFFE and then start over. The limit tries each number once, so 0 is
    // returned only when all are in use.
    for (int tries = 0; tries < 0xFFFE; ++tries) {
        HDC h = t.next;
        t.next = t.next == 0xFFFE ? 1 : static_cast<HDC>(t.next + 1);
        if (!t.dcs.contains(h)) {
            DcState s;
            // Moved only once a free handle is found; an earlier move would leave later tries with
            // an emptied target.
            s.target = std::move(target);
            t.dcs.emplace(h, std::move(s));
            return h;
        }
    }
    return 0;
}

void delete_dc(HDC dc) {
    table().dcs.erase(dc);
}

bool is_dc(HDC dc) {
    return find(dc) != nullptr;
}

// Can only narrow the clip. Without overlap IntersectRect stores a zero rectangle, and from then
// on the context paints nothing.
void intersect_dc_clip(HDC dc, const RECT& rect) {
    auto* s = find(dc);
    if (!s) return;
    RECT screen = rect;
    OffsetRect(&screen, s->target.origin.x, s->target.origin.y);
    RECT r;
    IntersectRect(&r, &s->target.clip, &screen);
    s->target.clip = r;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    auto* s = find(dc);
    if (!s) return 0;
    // Returns the previous colour so that a caller can restore it. The mask keeps just the three
    // colour bytes.
    return std::exchange(s->bk, color & 0x00FFFFFF);
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
    auto* s = find(dc);
    if (!s) return 0;
    return std::exchange(s->text, color & 0x00FFFFFF);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto* s = find(dc);
    if (!s || !rect) return 0;
    auto color = brush_color(brush);
    // A brush without a colour, such as a deleted one, paints nothing yet counts as success.
    if (!color) return 1;
    change_cells(*s, clip_cells(*s, *rect), [&](Cell& cell) {
        cell.ch = U' ';
        cell.bg = *color;
        cell.underline = false;
    });
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto* s = find(dc);
    if (!s || !rect) return 0;
    auto color = brush_color(brush);
    if (!color) return 1;
    frame_cells(*s, *rect, *color, FrameLines::Single);
    return 1;
}

void draw_frame(HDC dc, const RECT* rect, COLORREF color, FrameLines lines) {
    auto* s = find(dc);
    if (!s || !rect) return;
    frame_cells(*s, *rect, color, lines);
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                const int* /*dx*/) {
    auto* s = find(dc);
    if (!s) return FALSE;
    // The background goes down before the text, since it blanks the characters in the rectangle.
    // It needs no text, so a call with count 0 can serve as a plain fill.
    if ((options & ETO_OPAQUE) && rect) {
        COLORREF bk = s->bk;
        change_cells(*s, clip_cells(*s, *rect), [&](Cell& cell) {
            cell.ch = U' ';
            cell.bg = bk;
            cell.underline = false;
        });
    }
    if (text && count)
        put_glyphs(*s, x, y, plain_glyphs(text, count),
                   (options & ETO_CLIPPED) && rect ? rect : nullptr);
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
    // A negative count becomes 0 here; cast directly to UINT it would be a huge length.
    return ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(count, 0)));
}

DWORD GetTextExtent(HDC /*dc*/, const char* /*text*/, int count) {
    int n = std::max(count, 0);
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(n * pixels_per_cell_x), static_cast<WORD>(pixels_per_cell_y)));
}

int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format) {
    auto* s = find(dc);
    if (!s || !rect) return 0;
    std::string_view t(text ? text : "", text_length(text, count));
    int width = rect->right - rect->left;
    auto lines = layout_lines(t, format, width / pixels_per_cell_x);
    int height = static_cast<int>(lines.size()) * pixels_per_cell_y;
    // Measures without drawing. The incoming width still decides the word breaks, then right and
    // bottom are set to fit the widest line and the number of lines.
    if (format & DT_CALCRECT) {
        std::size_t widest = 0;
        for (auto& l : lines) widest = std::max(widest, l.glyphs.size());
        rect->right = rect->left + static_cast<int>(widest) * pixels_per_cell_x;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    // Vertical placement applies to single-line text only; other text starts at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - pixels_per_cell_y) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - pixels_per_cell_y;
    }
    for (auto& line : lines) {
        // Each line is aligned by itself. If cells were 8 pixels wide, 4 glyphs centred in 80
        // pixels would start (80 - 32) / 2 = 24 pixels in.
        int w = static_cast<int>(line.glyphs.size()) * pixels_per_cell_x;
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        // DT_NOCLIP lifts only the limit of `rect`; put_glyphs then falls back to the context's
        // own clip.
        put_glyphs(*s, x, y, line.glyphs, (format & DT_NOCLIP) ? nullptr : rect);
        y += pixels_per_cell_y;
    }
    return height;
}

}  // namespace kvt
