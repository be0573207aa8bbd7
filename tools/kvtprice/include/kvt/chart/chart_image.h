// Charts as PNG or SVG pictures, drawn with cairo: candles, OHLC bars or lines, a time axis
// below, a price axis on the right and the volume underneath when asked.
#pragma once

#include <kvt/chart/chart_panels.h>

#include <string>
#include <vector>

namespace kvtprice::chart {

struct ImageOptions {
    Style style = Style::candles;
    bool volume = false;
    int width = 1000;
    int height = 600;
};

// Colours of bars whose close is at or above their open, and below it (0xRRGGBB).
constexpr unsigned rising_colour = 0x1a9850;
constexpr unsigned falling_colour = 0xd73027;

// How many pixel columns a panel's bars have in a picture `width` wide: no more bars than this
// are worth drawing.
int image_plot_width(int width);

// Writes the picture; SVG when `svg`, otherwise PNG. Throws ChartError when it cannot be written.
// Frees the font caches of cairo and fontconfig afterwards: one picture per process.
void write_image(const std::vector<Panel>& panels, const ImageOptions& options,
                 const std::string& path, bool svg);

}  // namespace kvtprice::chart
