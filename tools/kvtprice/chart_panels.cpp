/*
 * Turns loaded series into panels ready for drawing, either one panel per series or one overlay of
 * them all. panel_of finds the price range and the largest volume, then builds a shared axis of
 * bar start times and the slot of each bar on it; span_title adds the heading last. Panels point
 * into the caller's series instead of copying them.
 */
#include <kvt/chart/chart_panels.h>

#include <kvt/chart/chart_axis.h>

#include <algorithm>
#include <limits>
#include <tuple>

namespace conv = kvt::conversion;

namespace kvtprice::chart {

namespace {

// Needs at least one series, each with at least one bar, in time order: only the first and last
// bar of a series are looked at. The three spaces after the names matter, because the terminal's
// draw_panel cuts an overlay title there.
std::string span_title(const Panel& panel) {
    std::string names;
    std::uint64_t records = 0;
    Stamp first = panel.series.front()->bars.front().first;
    Stamp last = panel.series.front()->bars.back().last;
    for (const Series* s : panel.series) {
        if (!names.empty()) names += ", ";
        names += s->name;
        records += s->records;
        first = std::min(first, s->bars.front().first);
        last = std::max(last, s->bars.back().last);
    }
    std::string title = names + "   " + stamp_text(first, panel.intraday);
    if (last != first) title += " \u2013 " + stamp_text(last, panel.intraday);
    title += "   " + std::to_string(records) + (records == 1 ? " record" : " records");
    return title;
}

Panel panel_of(std::vector<const Series*> members) {
    Panel panel;
    panel.series = std::move(members);
    // Starting from an empty range, infinity down to minus infinity, lets the first bar set both
    // ends.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Series* s : panel.series) {
        panel.intraday = panel.intraday || s->kind != conv::PeriodKind::daily;
        panel.folded = panel.folded || s->records_per_bar > 1;
        for (const Bar& b : s->bars) {
            low = std::min<double>(low, b.low);
            high = std::max<double>(high, b.high);
            panel.max_volume = std::max(panel.max_volume, b.volume_per_record());
        }
    }
    std::tie(panel.low, panel.high) = padded_range(low, high);

    // A single series needs no search: bar i stands in slot i, even when two bars start at the
    // same time.
    if (panel.series.size() == 1) {
        const Series& s = *panel.series.front();
        std::vector<std::size_t> slots(s.bars.size());
        for (std::size_t i = 0; i < s.bars.size(); ++i) {
            panel.axis.push_back(s.bars[i].first);
            slots[i] = i;
        }
        panel.slots.push_back(std::move(slots));
    } else {
        for (const Series* s : panel.series)
            for (const Bar& b : s->bars) panel.axis.push_back(b.first);
        // Merges the start times into one sorted axis without duplicates. Bars starting at 1, 2, 4
        // and at 2, 3 give the axis 1, 2, 3, 4 and the slots 0, 1, 3 and 1, 2, so bars of the same
        // time line up.
        std::sort(panel.axis.begin(), panel.axis.end());
        panel.axis.erase(std::unique(panel.axis.begin(), panel.axis.end()), panel.axis.end());
        for (const Series* s : panel.series) {
            std::vector<std::size_t> slots;
            for (const Bar& b : s->bars)
                slots.push_back(static_cast<std::size_t>(
                    std::lower_bound(panel.axis.begin(), panel.axis.end(), b.first) -
                    panel.axis.begin()));
            panel.slots.push_back(std::move(slots));
        }
    }
    panel.title = span_title(panel);
    return panel;
}

}  // namespace

// The panels keep pointers to the elements of series, so that vector must outlive them and must
// not be resized meanwhile. An overlay needs at least one series.
std::vector<Panel> make_panels(const std::vector<Series>& series, bool overlay) {
    std::vector<Panel> panels;
    if (overlay) {
        std::vector<const Series*> all;
        for (const Series& s : series) all.push_back(&s);
        panels.push_back(panel_of(std::move(all)));
    } else {
        for (const Series& s : series) panels.push_back(panel_of({&s}));
    }
    return panels;
}

}  // namespace kvtprice::chart
