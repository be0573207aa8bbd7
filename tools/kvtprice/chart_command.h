// kvtprice chart: price files as candles, OHLC bars or lines, in a PNG or SVG picture or on the
// terminal.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvtprice {

struct ChartOptions {
    std::vector<std::string> files;
    std::optional<std::string> out;    // NAME.png or NAME.svg; the terminal without it
    std::optional<std::string> start;  // YYMMDD, 1YYMMDD or YYYY-MM-DD
    std::optional<std::string> stop;
    std::optional<std::string> style;  // candles, ohlc, line
    std::optional<std::string> kind;   // day, minute, tick, when the name does not tell it
    std::optional<std::string> size;   // WIDTHxHEIGHT: pixels, or columns and rows
    bool volume = false;
};

int run_chart(const ChartOptions& options);

}  // namespace kvtprice
