// What each panel of a chart shows, before it is drawn as an image or on a terminal: its series,
// the stamps along its time axis and the range of its price and volume axes.
//
// Bars stand at the index of their stamp on the axis, not at a calendar position, so days
// without trading leave no holes. Overlaid lines share an axis made of the stamps of all their
// bars in time order.
#pragma once

#include <kvt/chart/chart_series.h>

#include <string>
#include <vector>

namespace kvtprice::chart {

enum class Style { candles, ohlc, line };

struct Panel {
    std::string title;
    std::vector<const Series*> series;
    std::vector<Stamp> axis;
    // slots[s][b]: the axis index of bar b of series s.
    std::vector<std::vector<std::size_t>> slots;
    double low = 0;  // the padded price range
    double high = 0;
    double max_volume = 0;  // of an average record in a bar
    bool intraday = false;
    bool folded = false;  // some bar holds more than one record
};

// One panel per series, or one panel of all of them when `overlay`.
std::vector<Panel> make_panels(const std::vector<Series>& series, bool overlay);

}  // namespace kvtprice::chart
