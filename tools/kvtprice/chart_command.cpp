/*
 * Runs the chart command: checks the options, reads each price file into a series, builds panels
 * and writes them as a picture or as terminal text. Size and style are settled before reading,
 * because they decide how many bars a series may hold. Wrong options leave as a UsageError before
 * any file is read. A ChartError from reading or drawing becomes a console message and status 1.
 */
#include "chart_command.h"

#include <kvt/chart/chart_image.h>
#include <kvt/chart/chart_panels.h>
#include <kvt/chart/chart_series.h>
#include <kvt/chart/chart_terminal.h>
#include "commands.h"
#include "console.h"
#include "definition_options.h"

#include <kvt/pricefile/file_naming.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace conv = kvt::conversion;

namespace kvtprice {

namespace {

using chart::Style;

// False for an empty text, so a true result means std::stoi finds a number. Taking unsigned char
// keeps isdigit defined for bytes above 127.
bool all_digits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A date of the family (YYMMDD, 1YYMMDD, as a number) or a calendar date YYYY-MM-DD, which the
// family writes as (year - 1900) * 10000 + month * 100 + day.
std::int32_t parse_date(const std::string& text, const char* option) {
    // At most 8 digits, so the value fits an int and stoi cannot overflow.
    if (all_digits(text) && text.size() <= 8) return std::stoi(text);
    if (text.size() == 10 && text[4] == '-' && text[7] == '-' && all_digits(text.substr(0, 4)) &&
        all_digits(text.substr(5, 2)) && all_digits(text.substr(8, 2))) {
        const int year = std::stoi(text.substr(0, 4));
        const int month = std::stoi(text.substr(5, 2));
        const int day = std::stoi(text.substr(8, 2));
        // 2024-03-15 becomes 124 * 10000 + 3 * 100 + 15 = 1240315, and 1999-12-31 becomes 991231.
        // The day is only held to 1 to 31, whatever the month.
        if (year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31)
            return (year - 1900) * 10000 + month * 100 + day;
    }
    throw UsageError(std::string(option) + ": " + text +
                     " is not a date (YYMMDD, 1YYMMDD or YYYY-MM-DD)");
}

// Both numbers share the upper limit but have their own lower ones. The tests on x allow at most
// five digits on each side, the 6 including the x itself, which keeps stoi in range.
std::pair<int, int> parse_size(const std::string& text, int low_width, int low_height, int high) {
    const auto x = text.find_first_of("xX");
    if (x != std::string::npos && all_digits(text.substr(0, x)) && all_digits(text.substr(x + 1)) &&
        x <= 5 && text.size() - x <= 6) {
        const int w = std::stoi(text.substr(0, x));
        const int h = std::stoi(text.substr(x + 1));
        if (w >= low_width && w <= high && h >= low_height && h <= high) return {w, h};
    }
    throw UsageError("--size: " + text + " is not WIDTHxHEIGHT from " + std::to_string(low_width) +
                     "x" + std::to_string(low_height) + " to " + std::to_string(high) + "x" +
                     std::to_string(high));
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The terminal's size: the window of standard output, else COLUMNS and LINES, else 80 x 24.
std::pair<int, int> terminal_size(bool on_terminal) {
    winsize ws{};
    // A terminal may answer with 0 columns or rows when it does not know its size; the environment
    // is asked then.
    if (on_terminal && ::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        return {ws.ws_col, ws.ws_row};
    auto from_env = [](const char* name, int fallback) {
        const char* v = std::getenv(name);
        // Fewer than 5 characters keeps the value at 9999 or below, and "0" is raised to 1.
        // Anything but digits takes the fallback.
        return v && all_digits(v) && std::strlen(v) < 5 ? std::max(1, std::atoi(v)) : fallback;
    };
    return {from_env("COLUMNS", 80), from_env("LINES", 24)};
}

// A NO_COLOR that is set but empty does not turn colour off. A missing or empty TERM, or "dumb",
// does.
bool colour_wanted() {
    const char* no_colour = std::getenv("NO_COLOR");
    if (no_colour && *no_colour) return false;
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

}  // namespace

int run_chart(const ChartOptions& options) {
    chart::SeriesRequest request;
    if (options.start) request.start = parse_date(*options.start, "--start");
    if (options.stop) request.stop = parse_date(*options.stop, "--stop");
    if (request.start && request.stop && *request.start > *request.stop)
        throw UsageError("--start " + *options.start + " is after --stop " + *options.stop);

    // Runs parallel to options.files: kinds[i] belongs to files[i] when the series are read.
    std::vector<conv::PeriodKind> kinds;
    for (const std::string& file : options.files) {
        const auto kind = options.kind ? parse_period(*options.kind)
                                       : conv::kind_from_name(conv::bare_name(file));
        if (kind == conv::PeriodKind::none)
            throw UsageError(file + ": the name tells no record kind; give --kind day|minute|tick");
        kinds.push_back(kind);
    }
    // Lines are the default only when every file holds ticks; one day or minute file among them
    // makes it candles.
    Style style =
        std::all_of(kinds.begin(), kinds.end(), [](auto k) { return k == conv::PeriodKind::tick; })
            ? Style::line
            : Style::candles;
    if (options.style)
        style = *options.style == "ohlc"   ? Style::ohlc
                : *options.style == "line" ? Style::line
                                           : Style::candles;
    // Several files share one panel only as lines; in the other styles each file gets its own.
    const bool overlay = style == Style::line && options.files.size() > 1;

    bool svg = false;
    int width, height;
    if (options.out) {
        // Lowered only to test the ending, so "Chart.PNG" passes; the file is written under the
        // name as given.
        const std::string name = lower(*options.out);
        svg = ends_with(name, ".svg");
        if (!svg && !ends_with(name, ".png"))
            throw UsageError("--out: " + *options.out + " is neither a .png nor a .svg name");
        std::tie(width, height) =
            options.size ? parse_size(*options.size, 100, 100, 8000) : std::pair{1000, 600};
        // The width limits the bars read, so it must be known before read_series is called.
        request.max_bars = static_cast<std::size_t>(chart::image_plot_width(width));
    } else {
        std::tie(width, height) =
            options.size ? parse_size(*options.size, 20, 5, 2000) : terminal_size(::isatty(1));
        if (!options.size) height = std::max(1, height - 1);  // room for the prompt after it
        request.max_bars = static_cast<std::size_t>(chart::terminal_bar_capacity(width, style));
    }

    // A panel needs room for its title, a few rows or pixels of prices and its time axis.
    const int panel_count = overlay ? 1 : static_cast<int>(options.files.size());
    const int smallest_panel = options.out ? 90 : 5;
    // Whole division gives the height of one panel: 23 rows for 5 panels leave 4 each, below 5,
    // and the message asks for 25. At least one file is required, as panel_count is the divisor.
    if (height / panel_count < smallest_panel)
        throw UsageError(std::to_string(panel_count) + " panels need a height of " +
                         std::to_string(smallest_panel * panel_count) +
                         (options.out ? " pixels" : " rows") + "; there are " +
                         std::to_string(height) + " (see --size)");

    Console console;
    std::vector<chart::Series> series;
    try {
        // One request serves all files: only the file and its kind change, while the dates and the
        // bar limit stay the same.
        for (std::size_t i = 0; i < options.files.size(); ++i) {
            request.file = options.files[i];
            request.kind = kinds[i];
            series.push_back(chart::read_series(request));
        }
        const auto panels = chart::make_panels(series, overlay);
        if (options.out) {
            chart::write_image(panels, {style, options.volume, width, height}, *options.out, svg);
        } else {
            // The whole chart is built before a byte is written, so a ChartError leaves no
            // half-drawn chart on the terminal. Colour needs a terminal as well as the user's
            // consent, which keeps redirected output plain.
            const std::string text = chart::render_terminal(
                panels,
                {style, options.volume, width, height, ::isatty(1) == 1 && colour_wanted()});
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        }
    } catch (const chart::ChartError& e) {
        console.message("", e.what());
        return 1;
    }
    return 0;
}

}  // namespace kvtprice
