/*
 * Renders price panels as text with Unicode block, line and Braille characters, coloured by escape
 * sequences if asked. render_terminal gives each panel an equal band of rows in one Grid;
 * draw_panel lays out title, plot, volume and time labels there and maps prices and slots to cells
 * through an Area. Later writes replace earlier ones in a cell, so drawing order decides what
 * shows. Grid::render then turns the cells into the final string.
 */
#include <kvt/chart/chart_terminal.h>

#include <kvt/chart/chart_axis.h>

#include <algorithm>
#include <cmath>

namespace kvtprice::chart {

namespace {

constexpr int label_columns = 10;  // the price axis and its labels
constexpr int green = 32;
constexpr int red = 31;
constexpr int line_colours[] = {34, 33, 32, 31, 35, 36};

struct Cell {
    // A string, since one character on screen can take several bytes of UTF-8.
    std::string glyph = " ";
    int colour = 0;  // an SGR colour, 0 for the default
    bool bold = false;
};

class Grid {
  public:
    Grid(int columns, int rows) : columns_(columns), cells_(rows, std::vector<Cell>(columns)) {}

    // Writes outside the grid are dropped, so callers need no clipping of their own. Bold is
    // cleared here, and text() sets it again afterwards.
    void put(int row, int column, std::string glyph, int colour = 0) {
        if (row < 0 || row >= static_cast<int>(cells_.size()) || column < 0 || column >= columns_)
            return;
        cells_[row][column] = {std::move(glyph), colour, false};
    }
    // Writes ASCII or UTF-8 text one character per column; returns the column after it.
    int text(int row, int column, const std::string& text, int colour = 0, bool bold = false) {
        for (std::size_t i = 0; i < text.size();) {
            std::size_t n = 1;
            // The lead byte gives the length of the character: the dash in a title starts with
            // 0xe2, so its 3 bytes go into one cell.
            const auto lead = static_cast<unsigned char>(text[i]);
            if (lead >= 0xf0)
                n = 4;
            else if (lead >= 0xe0)
                n = 3;
            else if (lead >= 0xc0)
                n = 2;
            put(row, column, text.substr(i, n), colour);
            // This writes to cells_ directly and so has to repeat the bounds check of put().
            if (row >= 0 && row < static_cast<int>(cells_.size()) && column >= 0 &&
                column < columns_)
                cells_[row][column].bold = bold;
            i += n;
            ++column;
        }
        return column;
    }
    std::string render(bool colour) const {
        std::string out;
        for (const auto& row : cells_) {
            // Blank cells at the end of a row are left out.
            std::size_t used = row.size();
            while (used > 0 && row[used - 1].glyph == " ") --used;
            int current = 0;
            bool bold = false;
            for (std::size_t c = 0; c < used; ++c) {
                const Cell& cell = row[c];
                if (colour && (cell.colour != current || cell.bold != bold)) {
                    // A sequence is written only where the style changes, and it starts with a
                    // reset so that bold or colour of the previous cell does not linger. Bold
                    // green becomes 0;1;32.
                    out += "\x1b[0";
                    if (cell.bold) out += ";1";
                    if (cell.colour) out += ";" + std::to_string(cell.colour);
                    out += "m";
                    current = cell.colour;
                    bold = cell.bold;
                }
                out += cell.glyph;
            }
            // Resets before the line break, so each row starts from the default style that current
            // and bold assume.
            if (colour && (current || bold)) out += "\x1b[0m";
            out += '\n';
        }
        return out;
    }

  private:
    int columns_;
    std::vector<std::vector<Cell>> cells_;
};

struct Area {
    int top, rows, columns;  // the plot: columns 0..columns-1
    double low, high;
    std::size_t slots;

    // Half-row steps from the top: 0 .. 2 * rows - 1.
    int half_row(double price) const {
        // With 10 rows, low 90 and high 110, a price of 105 gives 5 / 20 * 20 = 5, the lower half
        // of row 2. A price equal to low would give 20, one past the end, hence the clamp.
        const int h = static_cast<int>(std::floor((high - price) / (high - low) * rows * 2));
        return std::clamp(h, 0, rows * 2 - 1);
    }
    // The column of a slot's middle, so that a few bars spread across the width.
    int column(std::size_t slot) const {
        // For 3 slots in 70 columns this gives 11, 35 and 58. With more slots than columns,
        // several slots share a column. slots must be at least 1.
        return static_cast<int>((2 * slot + 1) * static_cast<std::size_t>(columns) / (2 * slots));
    }
};

void draw_candle(Grid& g, const Area& a, int column, const Bar& bar, bool colour) {
    const bool rising = bar.close >= bar.open;
    const int wick_top = a.half_row(bar.high), wick_bottom = a.half_row(bar.low);
    const int body_top = a.half_row(std::max(bar.open, bar.close));
    const int body_bottom = a.half_row(std::min(bar.open, bar.close));
    const bool heavy = !colour && rising;  // without colour rising bodies are drawn as strokes
    // A row covers half rows 2r and 2r + 1, and the body takes precedence over the wick. A wick
    // from 1 to 6 with a body from 2 to 4 gives a lower half wick, a full block, an upper half
    // block and an upper half wick.
    for (int r = wick_top / 2; r <= wick_bottom / 2; ++r) {
        const int upper = 2 * r, lower = 2 * r + 1;
        const bool body_u = upper >= body_top && upper <= body_bottom;
        const bool body_l = lower >= body_top && lower <= body_bottom;
        const bool wick_u = upper >= wick_top && upper <= wick_bottom;
        const bool wick_l = lower >= wick_top && lower <= wick_bottom;
        const char* glyph;
        if (body_u && body_l)
            glyph = heavy ? "\u2503" : "\u2588";
        else if (body_u)
            glyph = heavy ? "\u2579" : "\u2580";
        else if (body_l)
            glyph = heavy ? "\u257b" : "\u2584";
        else if (wick_u && wick_l)
            glyph = "\u2502";
        else if (wick_u)
            glyph = "\u2575";
        else
            glyph = "\u2577";
        g.put(a.top + r, column, glyph, rising ? green : red);
    }
}

void draw_ohlc(Grid& g, const Area& a, int column, const Bar& bar) {
    const int colour = bar.close >= bar.open ? green : red;
    const int open = a.half_row(bar.open) / 2, close = a.half_row(bar.close) / 2;
    for (int r = a.half_row(bar.high) / 2; r <= a.half_row(bar.low) / 2; ++r) {
        // The open is an arm to the left and the close an arm to the right; when both fall into
        // one row they become a cross.
        const char* glyph = r == open && r == close ? "\u253c"
                            : r == open             ? "\u2524"
                            : r == close            ? "\u251c"
                                                    : "\u2502";
        g.put(a.top + r, column, glyph, colour);
    }
}

// Braille cells: each character holds 2 x 4 dots.
class Dots {
  public:
    Dots(int columns, int rows)
        : columns_(columns), rows_(rows), bits_(columns * rows, 0), colour_(columns * rows, 0) {}
    int width() const { return columns_ * 2; }
    int height() const { return rows_ * 4; }
    void set(int x, int y, int colour) {
        if (x < 0 || y < 0 || x >= width() || y >= height()) return;
        static constexpr unsigned char bit[4][2] = {
            {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
        const int cell = (y / 4) * columns_ + x / 2;
        bits_[cell] |= bit[y % 4][x % 2];
        // A cell has a single colour, so where lines cross within it the last one drawn decides.
        colour_[cell] = colour;
    }
    void line(int x0, int y0, int x1, int y1, int colour) {
        // Stepping along the longer axis leaves no gaps: from (0, 0) to (4, 2) it sets 5 dots.
        // Equal end points give no steps, and t is then fixed at 0 to avoid dividing by zero.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const double t = steps ? static_cast<double>(i) / steps : 0;
            set(static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
                static_cast<int>(std::lround(y0 + (y1 - y0) * t)), colour);
        }
    }
    void draw_into(Grid& g, int top) const {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < columns_; ++c) {
                const unsigned b = bits_[r * columns_ + c];
                // Cells without dots are skipped, so they leave the grid as it was.
                if (!b) continue;
                const char32_t ch = 0x2800 + b;
                // Encodes the character as three bytes of UTF-8: for b = 1, U+2801 becomes e2 a0
                // 81.
                std::string glyph{static_cast<char>(0xe0 | (ch >> 12)),
                                  static_cast<char>(0x80 | ((ch >> 6) & 0x3f)),
                                  static_cast<char>(0x80 | (ch & 0x3f))};
                g.put(top + r, c, glyph, colour_[r * columns_ + c]);
            }
    }

  private:
    int columns_, rows_;
    std::vector<unsigned char> bits_;
    std::vector<int> colour_;
};

void draw_lines(Grid& g, const Area& a, const Panel& panel) {
    Dots dots(a.columns, a.rows);
    for (std::size_t s = 0; s < panel.series.size(); ++s) {
        const Series& series = *panel.series[s];
        const int colour = line_colours[s % std::size(line_colours)];
        int px = 0, py = 0;
        for (std::size_t i = 0; i < series.bars.size(); ++i) {
            // The formula of Area::column at twice the resolution, so a dot falls into the same
            // column as the volume bar of its slot.
            const int x =
                static_cast<int>((panel.slots[s][i] * 2 + 1) * dots.width() / (2 * a.slots));
            const double share = (a.high - series.bars[i].close) / (a.high - a.low);
            const int y = std::clamp(static_cast<int>(share * dots.height()), 0, dots.height() - 1);
            if (i == 0)
                dots.set(x, y, colour);
            else
                dots.line(px, py, x, y, colour);
            px = x;
            py = y;
        }
    }
    dots.draw_into(g, a.top);
}

void draw_volume(Grid& g, const Area& a, int top, int rows, const Panel& panel, Style style) {
    static const char* eighths[] = {" ",      "\u2581", "\u2582", "\u2583", "\u2584",
                                    "\u2585", "\u2586", "\u2587", "\u2588"};
    if (panel.max_volume <= 0 || rows <= 0) return;
    std::vector<double> volume(a.columns, 0);
    std::vector<int> colour(a.columns, 0);
    for (std::size_t s = 0; s < panel.series.size(); ++s)
        for (std::size_t i = 0; i < panel.series[s]->bars.size(); ++i) {
            const Bar& bar = panel.series[s]->bars[i];
            const int c = a.column(panel.slots[s][i]);
            // When several bars share a column the largest volume is shown, in the colour of its
            // own bar; of equal ones the last wins.
            if (bar.volume_per_record() < volume[c]) continue;
            volume[c] = bar.volume_per_record();
            colour[c] = style == Style::line    ? line_colours[s % std::size(line_colours)]
                        : bar.close >= bar.open ? green
                                                : red;
        }
    for (int c = 0; c < a.columns; ++c) {
        // Heights are counted in eighths of a row. Half the maximum in 3 rows is 12 eighths: a
        // full block at the bottom and a half block above it. Any volume above zero shows at least
        // one eighth.
        int eighth = static_cast<int>(std::lround(volume[c] / panel.max_volume * rows * 8));
        if (volume[c] > 0) eighth = std::max(eighth, 1);
        for (int r = rows - 1; r >= 0 && eighth > 0; --r, eighth -= 8)
            g.put(top + r, c, eighths[std::min(eighth, 8)], colour[c]);
    }
    g.text(top, a.columns + 1, compact_number(panel.max_volume));
}

void draw_panel(Grid& g, const Panel& panel, const TerminalOptions& o, int top, int rows) {
    // Two rows go to the title and the time labels. Of 24 rows, 22 remain: 4 for volume and 18 for
    // the plot, with the time labels on the last row.
    const int body_rows = std::max(1, rows - 2);
    const int volume_rows = o.volume ? std::max(1, body_rows / 5) : 0;
    Area a{top + 1,
           std::max(1, body_rows - volume_rows),
           std::max(1, o.columns - label_columns),
           panel.low,
           panel.high,
           std::max<std::size_t>(1, panel.axis.size())};

    if (panel.series.size() > 1) {
        int c = 0;
        for (std::size_t s = 0; s < panel.series.size(); ++s)
            c = g.text(top, c, panel.series[s]->name + "  ",
                       line_colours[s % std::size(line_colours)], true);
        const std::string title = panel.title;
        // The coloured names double as the legend, so only the part of the title after them is
        // added, found by its first run of three spaces.
        g.text(top, c, title.substr(title.find("   ") + 3), 0, true);
    } else {
        g.text(top, 0, panel.title, 0, true);
    }

    // The price axis.
    for (int r = 0; r < a.rows; ++r) g.put(a.top + r, a.columns, "\u2502");
    for (const PriceTick& t : price_ticks(a.low, a.high, std::max(3, a.rows / 2))) {
        const int r = a.half_row(t.value) / 2;
        g.put(a.top + r, a.columns, "\u2524");
        // Nine characters fit beside the axis line within label_columns.
        g.text(a.top + r, a.columns + 1, t.label.substr(0, label_columns - 1));
    }

    // The time axis.
    const int label_row = a.top + a.rows + volume_rows;
    int free_from = 0;
    for (const TimeLabel& label :
         time_labels(panel.axis, panel.intraday, std::max(1, a.columns / 10))) {
        const int c = a.column(label.index);
        // Labels that would touch the previous one or run past the right edge are left out; drawn
        // ones keep two columns free behind them. They may extend below the price labels.
        if (c < free_from || c + static_cast<int>(label.text.size()) > o.columns) continue;
        free_from = g.text(label_row, c, label.text) + 2;
    }

    if (o.style == Style::line) {
        draw_lines(g, a, panel);
    } else {
        for (std::size_t s = 0; s < panel.series.size(); ++s)
            for (std::size_t i = 0; i < panel.series[s]->bars.size(); ++i) {
                const int c = a.column(panel.slots[s][i]);
                if (o.style == Style::ohlc)
                    draw_ohlc(g, a, c, panel.series[s]->bars[i]);
                else
                    draw_candle(g, a, c, panel.series[s]->bars[i], o.colour);
            }
    }
    if (o.volume) draw_volume(g, a, a.top + a.rows, volume_rows, panel, o.style);
}

}  // namespace

// How many bars can have a place of their own: one per plot column, or two for lines, as a Braille
// cell is two dots wide. 80 columns give 70 bars or 140.
int terminal_bar_capacity(int columns, Style style) {
    const int plot = std::max(1, columns - label_columns);
    return style == Style::line ? plot * 2 : plot;
}

std::string render_terminal(const std::vector<Panel>& panels, const TerminalOptions& o) {
    Grid grid(o.columns, o.rows);
    // panels must not be empty, since this divides by their number. Rows left over stay blank at
    // the bottom: 50 rows for 3 panels make 16 each and 2 spare.
    const int each = o.rows / static_cast<int>(panels.size());
    for (std::size_t i = 0; i < panels.size(); ++i)
        draw_panel(grid, panels[i], o, static_cast<int>(i) * each, each);
    return grid.render(o.colour);
}

}  // namespace kvtprice::chart
