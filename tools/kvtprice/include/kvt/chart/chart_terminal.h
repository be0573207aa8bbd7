// Charts as text for a terminal: candles of half-block characters (two price steps per row),
// OHLC bars of box-drawing characters, lines of braille dots, in green and red or, without
// colour, with filled bodies for falling and heavy strokes for rising bars.
#pragma once

#include <kvt/chart/chart_panels.h>

#include <string>
#include <vector>

namespace kvtprice::chart {

struct TerminalOptions {
    Style style = Style::candles;
    bool volume = false;
    int columns = 80;
    int rows = 24;
    bool colour = true;
};

// How many bars a panel can show across `columns`: one per column, two for braille lines.
int terminal_bar_capacity(int columns, Style style);

// The chart as lines of UTF-8 text (with colour escapes when asked), `rows` lines at most and
// none wider than `columns`.
std::string render_terminal(const std::vector<Panel>& panels, const TerminalOptions& options);

}  // namespace kvtprice::chart
