/*
 * Draws a stack of price panels with cairo and saves them as one PNG or SVG picture. write_image
 * gives each panel an equal horizontal strip, and draw_panel divides that strip into title, plot,
 * optional volume strip and time axis, recorded in a Frame. The drawing helpers take their pixel
 * positions from that Frame, which is what lines up bars, grid and volume. They also share the
 * state of the cairo context: a colour or font set by a caller stays in force in the helpers it
 * calls, so the order of calls matters.
 */
#include <kvt/chart/chart_image.h>

#include <kvt/chart/chart_axis.h>

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kvtprice::chart {

namespace {

constexpr int margin_left = 12;
constexpr int margin_right = 76;  // the price labels
constexpr int title_height = 30;
constexpr int axis_height = 24;  // the time labels
constexpr double font_size = 11.5;
constexpr double widest_body = 21;  // candles of a few bars stay candles, not blocks

// Series s takes entry s modulo the array size in the lines, the volume bars and the legend alike,
// so a seventh series repeats the first colour.
constexpr unsigned line_colours[] = {0x2166ac, 0xe08214, 0x1a9850, 0xd73027, 0x762a83, 0x35978f};
constexpr unsigned grid_colour = 0xe8e8e8;
constexpr unsigned text_colour = 0x303030;
constexpr unsigned frame_colour = 0xa0a0a0;

// Splits a 0xRRGGBB value into the 0 to 1 channels cairo expects: 0x2166ac gives 33/255, 102/255
// and 172/255.
void set_colour(cairo_t* cr, unsigned rgb, double alpha = 1) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                          (rgb & 0xff) / 255.0, alpha);
}

struct Box {
    double left, top, width, height;
    double bottom() const { return top + height; }
    double right() const { return left + width; }
};

// Pixel positions of one panel's axes.
struct Frame {
    Box plot;
    Box volume;  // height 0 without volume
    // high must lie above low, since y() divides by their difference.
    double low, high;
    std::size_t slots;

    // Pixel rows grow downwards, so high maps to the top of the plot. With low 90, high 110, top
    // 30 and height 200, a price of 105 lands at 30 + 5 / 20 * 200 = 80.
    double y(double price) const { return plot.top + (high - price) / (high - low) * plot.height; }
    double slot_width() const { return plot.width / static_cast<double>(slots); }
    double slot_left(std::size_t i) const { return plot.left + slot_width() * i; }
    double slot_centre(std::size_t i) const { return slot_left(i) + slot_width() / 2; }
    // The body of a candle, and the volume bar under it, in whole pixels.
    std::pair<double, double> body(std::size_t i) const {
        // A slot 10 pixels wide gives a 7-pixel body; one 40 wide would give 28 and is held to 21.
        const double width = std::clamp(std::floor(slot_width() * 0.7), 1.0, widest_body);
        return {std::round(slot_left(i) + (slot_width() - width) / 2), width};
    }
};

// Measures the advance in whatever font is current on cr, so draw_panel selects the label font
// before it draws the axes and the legend.
double text_width(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    return ext.x_advance;
}

void draw_text(cairo_t* cr, double x, double y, const std::string& text) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

void draw_price_axis(cairo_t* cr, const Frame& f) {
    // Asks for about one tick per 40 pixels of height, but for no fewer than two.
    const auto ticks =
        price_ticks(f.low, f.high, static_cast<std::size_t>(std::max(2.0, f.plot.height / 40)));
    for (const PriceTick& t : ticks) {
        // The half pixel centres the one-pixel stroke on a pixel row, so the line stays crisp
        // instead of smearing over two rows.
        const double y = std::round(f.y(t.value)) + 0.5;
        set_colour(cr, grid_colour);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, f.plot.left, y);
        cairo_line_to(cr, f.plot.right(), y);
        cairo_stroke(cr);
        set_colour(cr, text_colour);
        draw_text(cr, f.plot.right() + 6, y + font_size * 0.35, t.label);
    }
}

void draw_time_axis(cairo_t* cr, const Frame& f, const Panel& panel) {
    // Grid lines run on through the volume strip when there is one, and the labels go below it.
    const double axis_top = f.volume.height > 0 ? f.volume.bottom() : f.plot.bottom();
    const auto labels = time_labels(panel.axis, panel.intraday,
                                    static_cast<std::size_t>(std::max(1.0, f.plot.width / 80)));
    // Far to the left, so that the first label passes the overlap test.
    double last_right = -1e9;
    for (const TimeLabel& label : labels) {
        // A label names the bar it stands at; among folded bars the step it names begins in
        // the bar before or at the start of this one.
        const double x = std::round(panel.folded && label.index > 0 ? f.slot_left(label.index)
                                                                    : f.slot_centre(label.index)) +
                         0.5;
        const double w = text_width(cr, label.text);
        const double text_left = std::max(x - w / 2, f.plot.left);
        set_colour(cr, grid_colour);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x, f.plot.top);
        cairo_line_to(cr, x, axis_top);
        cairo_stroke(cr);
        // The grid line is already drawn at this point. A label that comes within 10 pixels of the
        // last one drawn, or would run past the right margin, loses only its tick mark and text.
        if (text_left < last_right + 10 || text_left + w > f.plot.right() + margin_right) continue;
        set_colour(cr, frame_colour);
        cairo_move_to(cr, x, axis_top);
        cairo_line_to(cr, x, axis_top + 4);
        cairo_stroke(cr);
        set_colour(cr, text_colour);
        draw_text(cr, text_left, axis_top + 4 + font_size, label.text);
        last_right = text_left + w;
    }
}

// A bar as wide as its slot allows: a body and a wick when there is room for one, otherwise a
// column of whole pixels from low to high.
void draw_candle(cairo_t* cr, const Frame& f, std::size_t slot, const Bar& bar) {
    const double sw = f.slot_width();
    const double y_high = std::round(f.y(bar.high));
    // A bar whose high and low round to the same row still gets one pixel of height.
    const double y_low = std::max(std::round(f.y(bar.low)), y_high + 1);
    if (sw < 3) {
        // A column ends where the next slot begins, so neighbours leave no gap. With slots 2.5
        // wide starting at x = 12, the first covers 12 to 14 and the second 14 to 17. Below one
        // pixel per slot, columns overlap.
        const double x0 = std::floor(f.slot_left(slot));
        const double x1 = std::max(std::floor(f.slot_left(slot + 1)), x0 + 1);
        cairo_rectangle(cr, x0, y_high, x1 - x0, y_low - y_high);
        cairo_fill(cr);
        return;
    }
    const auto [body_left, body_width] = f.body(slot);
    // Puts the wick in the middle of a pixel column: 3.5 pixels into a 7-pixel body, which is its
    // exact centre.
    const double wick_x = body_left + std::floor(body_width / 2) + 0.5;
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, wick_x, y_high);
    cairo_line_to(cr, wick_x, y_low);
    cairo_stroke(cr);
    // Body and wick share the colour the caller set, so the body can simply cover the wick. An
    // open equal to the close still gives a body one pixel high.
    const double top = std::round(f.y(std::max(bar.open, bar.close)));
    const double bottom = std::max(std::round(f.y(std::min(bar.open, bar.close))), top + 1);
    cairo_rectangle(cr, body_left, top, body_width, bottom - top);
    cairo_fill(cr);
}

void draw_ohlc(cairo_t* cr, const Frame& f, std::size_t slot, const Bar& bar) {
    const double sw = f.slot_width();
    // Wide slots get thicker strokes and arms no longer than a few pixels, so neighbouring bars
    // do not join into steps.
    const double line_width = sw >= 10 ? 2 : 1;
    // Half the line width past a whole pixel puts both edges of the upright on pixel boundaries,
    // for widths 1 and 2 alike.
    const double x = std::floor(f.slot_centre(slot)) + line_width / 2;
    const double arm = std::clamp(std::floor(sw * 0.3), 1.0, 7.0);
    cairo_set_line_width(cr, line_width);
    cairo_move_to(cr, x, std::round(f.y(bar.high)));
    cairo_line_to(cr, x, std::max(std::round(f.y(bar.low)), std::round(f.y(bar.high)) + 1));
    const double y_open = std::round(f.y(bar.open)) + 0.5;
    const double y_close = std::round(f.y(bar.close)) + 0.5;
    // The open points left and the close right, each arm reaching out from the edge of the
    // upright. Upright and arms form one path that is stroked once.
    cairo_move_to(cr, x - line_width / 2 - arm, y_open);
    cairo_line_to(cr, x, y_open);
    cairo_move_to(cr, x, y_close);
    cairo_line_to(cr, x + line_width / 2 + arm, y_close);
    cairo_stroke(cr);
}

// slots[i] is the slot of series.bars[i], so slots must hold an entry for each bar.
void draw_line(cairo_t* cr, const Frame& f, const Series& series,
               const std::vector<std::size_t>& slots, unsigned colour) {
    set_colour(cr, colour);
    // A path of one point strokes to nothing, so a lone bar is drawn as a dot.
    if (series.bars.size() == 1) {
        cairo_arc(cr, f.slot_centre(slots[0]), f.y(series.bars[0].close), 2.5, 0, 2 * M_PI);
        cairo_fill(cr);
        return;
    }
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t i = 0; i < series.bars.size(); ++i) {
        const double x = f.slot_centre(slots[i]);
        const double y = f.y(series.bars[i].close);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
}

void draw_volume(cairo_t* cr, const Frame& f, const Panel& panel, Style style) {
    // Without volume there is no scale, and the height below would divide by zero.
    if (panel.max_volume <= 0) return;
    for (std::size_t s = 0; s < panel.series.size(); ++s) {
        const Series& series = *panel.series[s];
        for (std::size_t i = 0; i < series.bars.size(); ++i) {
            const Bar& bar = series.bars[i];
            if (style == Style::line)
                set_colour(cr, line_colours[s % std::size(line_colours)], 0.45);
            else
                set_colour(cr, bar.close >= bar.open ? rising_colour : falling_colour, 0.45);
            // Uses volume per record, the measure max_volume was taken from, so bars folded from
            // many records compare with the scale and the largest one fills the strip.
            const double h =
                std::round(bar.volume_per_record() / panel.max_volume * f.volume.height);
            const std::size_t slot = panel.slots[s][i];
            double x0 = std::floor(f.slot_left(slot));
            double x1 = std::max(std::floor(f.slot_left(slot + 1)), x0 + 1);
            if (x1 - x0 >= 3) {  // under its candle
                const auto [left, width] = f.body(slot);
                x0 = left;
                x1 = left + width;
            }
            cairo_rectangle(cr, x0, f.volume.bottom() - h, x1 - x0, h);
            cairo_fill(cr);
        }
    }
    set_colour(cr, text_colour);
    draw_text(cr, f.plot.right() + 6, f.volume.top + font_size + 6,
              compact_number(panel.max_volume));
}

void draw_legend(cairo_t* cr, const Frame& f, const Panel& panel) {
    double x = f.plot.left + 8;
    const double y = f.plot.top + 8;
    for (std::size_t s = 0; s < panel.series.size(); ++s) {
        set_colour(cr, line_colours[s % std::size(line_colours)]);
        cairo_rectangle(cr, x, y, 14, 3);
        cairo_fill(cr);
        set_colour(cr, text_colour);
        draw_text(cr, x + 18, y + font_size * 0.45, panel.series[s]->name);
        // The swatch takes 14 pixels, the space before the name 4 and the space after it 12.
        x += 30 + text_width(cr, panel.series[s]->name);
    }
}

void draw_panel(cairo_t* cr, const Panel& panel, const ImageOptions& options, const Box& area) {
    Frame f;
    // For an area 500 high with volume, the chart height is 446: 98 go to the volume strip, 6 to
    // the gap and 342 to the plot. The strip then ends 24 above the bottom, leaving room for the
    // time labels.
    const double chart_height = area.height - title_height - axis_height;
    const double volume_height = options.volume ? std::floor(chart_height * 0.22) : 0;
    const double gap = options.volume ? 6 : 0;
    f.plot = {area.left + margin_left, area.top + title_height,
              area.width - margin_left - margin_right, chart_height - volume_height - gap};
    f.volume = {f.plot.left, f.plot.bottom() + gap, f.plot.width, volume_height};
    f.low = panel.low;
    f.high = panel.high;
    // An empty axis still counts as one slot, because slot_width() divides by this.
    f.slots = std::max<std::size_t>(1, panel.axis.size());

    cairo_set_font_size(cr, font_size + 1.5);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    set_colour(cr, text_colour);
    draw_text(cr, f.plot.left, area.top + title_height - 10, panel.title);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font_size);

    // The axes come first so that the bars cover the grid lines.
    draw_price_axis(cr, f);
    draw_time_axis(cr, f, panel);
    if (options.volume) draw_volume(cr, f, panel, options.style);

    // The clip keeps strokes from spilling into the margins. The matching restore lifts it again
    // before the legend and the frame, which lies just outside the plot.
    cairo_save(cr);
    cairo_rectangle(cr, f.plot.left, f.plot.top, f.plot.width, f.plot.height);
    cairo_clip(cr);
    for (std::size_t s = 0; s < panel.series.size(); ++s) {
        const Series& series = *panel.series[s];
        if (options.style == Style::line) {
            draw_line(cr, f, series, panel.slots[s], line_colours[s % std::size(line_colours)]);
            continue;
        }
        for (std::size_t i = 0; i < series.bars.size(); ++i) {
            const Bar& bar = series.bars[i];
            set_colour(cr, bar.close >= bar.open ? rising_colour : falling_colour);
            if (options.style == Style::ohlc)
                draw_ohlc(cr, f, panel.slots[s][i], bar);
            else
                draw_candle(cr, f, panel.slots[s][i], bar);
        }
    }
    cairo_restore(cr);
    if (panel.series.size() > 1) draw_legend(cr, f, panel);

    set_colour(cr, frame_colour);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, f.plot.left - 0.5, f.plot.top - 0.5, f.plot.width + 1, f.plot.height + 1);
    cairo_stroke(cr);
}

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

// Takes off the same side margins as draw_panel, so a picture 1000 pixels wide has 912 for its
// bars.
int image_plot_width(int width) {
    return std::max(1, width - margin_left - margin_right);
}

void write_image(const std::vector<Panel>& panels, const ImageOptions& options,
                 const std::string& path, bool svg) {
    // The SVG surface is tied to path from the start, while the image surface stays in memory
    // until it is written as a PNG below.
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        svg ? cairo_svg_surface_create(path.c_str(), options.width, options.height)
            : cairo_image_surface_create(CAIRO_FORMAT_RGB24, options.width, options.height));
    std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
    // An RGB24 surface starts out black, so the background has to be painted.
    set_colour(cr.get(), 0xffffff);
    cairo_paint(cr.get());
    const double panel_height = static_cast<double>(options.height) / panels.size();
    // Three panels in 1000 pixels get tops at 0, 333 and 667 and a height of 333 each, which keeps
    // the edges on whole pixels.
    for (std::size_t i = 0; i < panels.size(); ++i)
        draw_panel(cr.get(), panels[i], options,
                   {0, std::round(i * panel_height), static_cast<double>(options.width),
                    std::floor(panel_height)});
    cr.reset();
    cairo_surface_flush(surface.get());
    cairo_status_t status = cairo_surface_status(surface.get());
    if (status == CAIRO_STATUS_SUCCESS && !svg)
        status = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (status == CAIRO_STATUS_SUCCESS) {
        // An SVG is completed only when its surface is finished, so a write error may first show
        // here and the status is read again.
        cairo_surface_finish(surface.get());
        status = cairo_surface_status(surface.get());
    }
    // The reset of cairo's static data expects no live cairo objects, so the surface has to go
    // before it.
    surface.reset();
    // The font caches cairo keeps for the life of the process: freed now that the one picture
    // of this run is done, so leak checkers see only leaks of ours.
    cairo_debug_reset_static_data();
    FcFini();
    // Thrown after the clean-up, so a failed write releases the same things as a good one.
    if (status != CAIRO_STATUS_SUCCESS)
        throw ChartError(path + ": cannot be written: " + cairo_status_to_string(status));
}

}  // namespace kvtprice::chart
