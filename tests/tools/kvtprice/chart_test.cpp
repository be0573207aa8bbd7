// kvtprice chart: the axes and the folding of bars, and charts checked as pictures: what can be
// measured in the PNG (size, where bars of the rising and falling colour stand) and read in the
// text drawn for a terminal.
#include "chart_fixture.h"

#include <kvt/chart/chart_axis.h>
#include <kvt/chart/chart_image.h>
#include <kvt/chart/chart_series.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;
using namespace chart_test;
using namespace std::chrono;
namespace chart = kvtprice::chart;

namespace {

// The short form counts years from 1900, so 1090302 is year 109, hence 2 March 2009, while
// 19991231 shows that a full four-digit year is read too. The refused numbers are days that do not
// exist: 970229 and 2100229 (29 February 2110) fall in common years, 941301 has a month 13 and
// 940300 a day 0.
TEST(ChartAxis, FamilyDatesAreCalendarDates) {
    struct Case {
        std::int32_t number;
        int year, month, day;  // year 0: no date
    } cases[] = {
        {940315, 1994, 3, 15}, {1090302, 2009, 3, 2},  {19991231, 1999, 12, 31}, {101, 1900, 1, 1},
        {960229, 1996, 2, 29}, {1000229, 2000, 2, 29}, {970229, 0, 0, 0},        {941301, 0, 0, 0},
        {940300, 0, 0, 0},     {0, 0, 0, 0},           {-940315, 0, 0, 0},       {2100229, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto d = chart::calendar_date(c.number);
        if (c.year == 0) {
            EXPECT_FALSE(d) << c.number;
            continue;
        }
        // ASSERT rather than EXPECT, because the next line dereferences the result and an empty
        // one must end the test first.
        ASSERT_TRUE(d) << c.number;
        // Both dates are packed into one number, such as 19940315, so a single failure prints the
        // whole date instead of one field of it.
        EXPECT_EQ(d->year * 10000 + d->month * 100 + d->day, c.year * 10000 + c.month * 100 + c.day)
            << c.number;
    }
    EXPECT_EQ(chart::stamp_text({1090302, 1530}, true), "2 Mar 2009 15:30");
    // Day 99 does not exist, so there is no calendar date to spell out and the text falls back to
    // the bare number.
    EXPECT_EQ(chart::stamp_text({940399, 0}, false), "940399");
}

// The cases cover ranges far below 1, in the millions, across zero and only two units wide, since
// the step has to follow the scale of the range.
TEST(ChartAxis, PriceTicksTakeRoundSteps) {
    struct Case {
        double low, high;
        std::size_t max;
    } cases[] = {{88.2, 104.9, 8}, {0.0123, 0.0456, 5}, {1e6, 3.7e6, 6}, {-3, 2, 10}, {99, 101, 4}};
    for (const Case& c : cases) {
        const auto ticks = chart::price_ticks(c.low, c.high, c.max);
        // The step is taken from the first two ticks, so fewer than two must stop the test here.
        ASSERT_GE(ticks.size(), 2u) << c.low;
        EXPECT_LE(ticks.size(), c.max + 1) << c.low;
        const double step = ticks[1].value - ticks[0].value;
        // Dividing by the power of ten at or below the step leaves a number from 1 up to 10. For a
        // step of 0.005 the logarithm is about -2.3, its floor -3, and 0.005 / 0.001 gives 5, one
        // of the four accepted values.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                    std::fabs(mantissa - 2.5) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
            << c.low << ": step " << step;
        for (const auto& t : ticks) {
            EXPECT_GE(t.value, c.low - 1e-9);
            EXPECT_LE(t.value, c.high + 1e-9);
            // The label is parsed back, and the tolerance shrinks with the step, so a label with
            // too few decimals for its scale fails: at a step of 0.005 it may be off by no more
            // than 5e-9.
            EXPECT_NEAR(std::stod(t.label), t.value, step * 1e-6) << t.label;
        }
    }
    // A flat series still gets a range and labels around its price.
    const auto [low, high] = chart::padded_range(50, 50);
    // The padded range must lie strictly around 50 on both sides; a range of no height would leave
    // nothing to divide into steps.
    EXPECT_LT(low, 50);
    EXPECT_GT(high, 50);
    EXPECT_FALSE(chart::price_ticks(low, high, 5).empty());
}

// Days are added before the conversion to a packed number, because adding to the number itself
// would run past month ends, from 940331 to 940332. The clock stays 0, as daily records have none.
std::vector<chart::Stamp> daily_stamps(sys_days first, int count, int every = 1) {
    std::vector<chart::Stamp> stamps;
    for (int i = 0; i < count; ++i) stamps.push_back({family_date(first + days{i * every}), 0});
    return stamps;
}

TEST(ChartAxis, TimeLabelsStepAsTheSpanNeeds) {
    // One trading day of minutes: whole hours.
    std::vector<chart::Stamp> minutes;
    // Minutes 570 to 959 since midnight are 09:30 to 15:59, 390 stamps in all. The clock is packed
    // as hours * 100 + minutes, so m = 570 gives 9 * 100 + 30 = 930.
    for (int m = 570; m < 960; ++m) minutes.push_back({940315, m / 60 * 100 + m % 60});
    auto labels = chart::time_labels(minutes, true, 8);
    ASSERT_FALSE(labels.empty());
    EXPECT_LE(labels.size(), 8u);
    EXPECT_EQ(labels.front().text, "10:00");
    // The series starts at 09:30, which is no whole hour, so the first label belongs to the bar at
    // 10:00, and its index must lead back to exactly that stamp.
    EXPECT_EQ(minutes[labels.front().index].time, 1000);

    // Two days of minutes: the second day is named where it begins.
    std::vector<chart::Stamp> two_days = minutes;
    for (auto s : minutes) two_days.push_back({940316, s.time});
    labels = chart::time_labels(two_days, true, 10);
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const auto& l) {
        // The second day is appended after the 390 stamps of the first, so minutes.size() is the
        // index of its opening bar, where the label must change from a clock time to the date.
        return l.text == "16 Mar" && l.index == minutes.size();
    }));

    // Thirty years of days: years, at a round step.
    const auto years = daily_stamps(sys_days{year{1990} / 1 / 1}, 365 * 30 + 7);
    labels = chart::time_labels(years, false, 8);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_LE(labels.size(), 8u);
    for (const auto& l : labels) {
        EXPECT_EQ(l.text.size(), 4u) << l.text;
        // Thirty years under at most 8 labels need a step of several years. A step of 5 would give
        // 1990, 1995 and so on to 2015, six labels; a step of 10 passes as well.
        EXPECT_EQ(std::stoi(l.text) % 5, 0) << l.text;
        // The last four digits are month and day, so 101 is 1 January.
        EXPECT_EQ(years[l.index].date % 10000, 101) << "a year begins at its label";
    }

    // A quarter of weekdays with gaps: months, the first with its year.
    const auto quarter = daily_stamps(sys_days{year{2009} / 1 / 5}, 60, 1);
    labels = chart::time_labels(quarter, false, 3);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "Feb 2009");
    EXPECT_EQ(labels[1].text, "Mar");

    // One bar: its date.
    labels = chart::time_labels(daily_stamps(sys_days{year{1994} / 3 / 15}, 1), false, 5);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "15 Mar 1994");
}

// Each record carries its own index as date and opening price, so after folding a bar shows by
// itself which records went into it. The counts lie just below, at and well above the 64 bars
// allowed, and 4097 leaves a last bar that is only partly filled.
TEST(ChartSeries, FoldingKeepsOpenCloseExtremesAndVolume) {
    for (std::size_t records : {1u, 63u, 64u, 1000u, 4097u}) {
        chart::BarFolder folder(64);
        double volume = 0;
        for (std::size_t i = 0; i < records; ++i) {
            chart::Bar b;
            b.first = b.last = {static_cast<std::int32_t>(i), 0};
            b.open = static_cast<float>(i);
            b.close = b.open + 0.5f;
            // One spike sits in the middle record, so with longer series the high of a bar must
            // come from all its records and not just from its first or last.
            b.high = b.open + (i == records / 2 ? 1e6f : 1.0f);
            b.low = b.open - 1;
            // Volumes are small whole numbers, which add up without rounding in a double, so the
            // totals can be compared for equality further down.
            b.volume = static_cast<double>(i % 7);
            volume += b.volume;
            folder.add(b);
        }
        const std::uint64_t per_bar = folder.records_per_bar();
        const auto bars = folder.finish();
        ASSERT_LE(bars.size(), 64u) << records;
        // The count is rounded up because the last bar may hold fewer records than the others:
        // 1000 records at 16 to a bar make 62 full bars and one of 8, so 63.
        EXPECT_EQ(bars.size(), (records + per_bar - 1) / per_bar) << records;
        if (records >= 64) {
            // Folding must not be coarser than needed, so at least half of the 64 places are used.
            // For 1000 records that allows 16 to 32 records in a bar.
            EXPECT_GE(bars.size(), 32u) << records;
        }
        double folded_volume = 0, high = 0;
        std::uint64_t folded_records = 0;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            folded_records += bars[i].records;
            EXPECT_EQ(bars[i].first.date, static_cast<std::int32_t>(i * per_bar)) << records;
            EXPECT_EQ(bars[i].open, static_cast<float>(i * per_bar)) << records;
            folded_volume += bars[i].volume;
            high = std::max<double>(high, bars[i].high);
        }
        // The last bar, full or not, must end with the very last record.
        EXPECT_EQ(bars.back().last.date, static_cast<std::int32_t>(records - 1));
        EXPECT_EQ(bars.back().close, static_cast<float>(records - 1) + 0.5f);
        EXPECT_EQ(folded_volume, volume);
        EXPECT_EQ(folded_records, records);
        EXPECT_EQ(high, static_cast<float>(records / 2) + 1e6f);
    }
}

// A PNG read back through cairo.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB
    // Pixels are stored row by row from the top, so y grows downwards. Coordinates are not
    // checked; callers keep them within width and height.
    std::uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};

// If the file cannot be read the picture stays 0 by 0 with no pixels. Cairo reports failure
// through a surface in an error state, not a null pointer, so the surface is destroyed on both
// paths.
Picture read_png(const fs::path& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    Picture p;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        p.width = cairo_image_surface_get_width(s);
        p.height = cairo_image_surface_get_height(s);
        // Rows may be padded, so each one is found by the stride and not by width * 4.
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                std::uint32_t v;
                std::memcpy(&v, data + y * stride + x * 4, 4);
                // The top byte holds alpha or is unused, depending on the surface format; it is
                // dropped so that pixels compare directly with the chart's colours.
                p.pixels.push_back(v & 0xffffff);
            }
    }
    cairo_surface_destroy(s);
    return p;
}

// A run of neighbouring columns that hold pixels of one colour, and the highest such pixel.
struct ColourRun {
    // Both ends are inclusive, so a run over columns 10 to 13 has its centre at 11.5. The top is
    // the smallest y found in the run.
    int first, last, top;
    char colour;  // 'R' rising, 'F' falling
    double centre() const { return (first + last) / 2.0; }
};

// Makes one pass over the columns for each colour. A column without that exact colour ends the
// run, so two bars of one colour count as two only if a gap is left between them. Blended edge
// pixels do not match and are ignored.
std::vector<ColourRun> colour_runs(const Picture& p) {
    std::vector<ColourRun> runs;
    for (auto [rgb, name] : {std::pair{chart::rising_colour, 'R'}, {chart::falling_colour, 'F'}}) {
        // Points into the vector, which may move when it grows. That is harmless because an
        // element is added only while this is null, and the pointer is set again right after.
        ColourRun* open = nullptr;
        for (int x = 0; x < p.width; ++x) {
            int top = -1;
            for (int y = 0; y < p.height && top < 0; ++y)
                if (p.at(x, y) == rgb) top = y;
            if (top < 0) {
                open = nullptr;
                continue;
            }
            if (!open) {
                runs.push_back({x, x, top, name});
                open = &runs.back();
            }
            open->last = x;
            open->top = std::min(open->top, top);
        }
    }
    // All rising runs were added before the falling ones; sorting by column gives the order in
    // which the bars stand in the picture.
    std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return runs;
}

// The highest pixel of the rising colour in each column, -1 where there is none.
std::vector<int> rising_tops(const Picture& p) {
    std::vector<int> tops(p.width, -1);
    for (int x = 0; x < p.width; ++x)
        for (int y = 0; y < p.height && tops[x] < 0; ++y)
            if (p.at(x, y) == chart::rising_colour) tops[x] = y;
    return tops;
}

class Chart : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/kvtprice-chart-XXXXXX";
        root = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(root); }

    // Each call draws to the same c.png, so a test has to take what it needs from one picture, as
    // the returned copy does, before drawing the next.
    Picture chart_png(const std::string& files, const std::string& more = "") {
        const auto o = run_kvtprice(root, "chart " + files + " --out c.png --size 800x400 " + more);
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a picture.
        EXPECT_EQ(o.status, 0) << o.err;
        return read_png(root / "c.png");
    }
    fs::path root;
};

TEST_F(Chart, RisingCandlesStandEvenlyAcrossAGap) {
    auto days = rising_days(12);
    // The first twelve days end on 12 March with a close of 112, so this part starts at that price
    // and the climb goes on unbroken over the missing dates.
    auto later = rising_days(12, sys_days{year{1994} / 3 / 25}, 112);  // 12 days missing
    days.insert(days.end(), later.begin(), later.end());
    write_daily(root / "RISE____.D01", days);
    const Picture p = chart_png("RISE____.D01");
    ASSERT_EQ(p.width, 800);
    ASSERT_EQ(p.height, 400);
    const auto runs = colour_runs(p);
    ASSERT_EQ(runs.size(), 24u);
    // 24 bars have 23 gaps between their centres. Were the missing dates given room on the axis,
    // the bars of the second half would stand off this even spacing.
    const double spacing = (runs.back().centre() - runs[0].centre()) / (runs.size() - 1);
    EXPECT_GT(spacing, 800 * 0.7 / 24);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].colour, 'R');
        EXPECT_NEAR(runs[i].centre() - runs[0].centre(), spacing * i, 1.5) << "bar " << i;
        if (i) {
            // y grows downwards, so a higher bar has a smaller top.
            EXPECT_LT(runs[i].top, runs[i - 1].top) << "bar " << i << " is higher";
        }
    }
    // At the middle of their share of the plot, which the frame around it shows.
    int frame_left = -1, frame_right = -1;
    // Along the middle row the first frame-coloured column becomes the left edge, and each later
    // one overwrites the right edge, which so ends at the rightmost. With fewer than two such
    // columns the right edge stays -1 and the check below stops the test.
    for (int x = 0; x < p.width; ++x)
        if (p.at(x, p.height / 2) == 0xa0a0a0) (frame_left < 0 ? frame_left : frame_right) = x;
    ASSERT_GT(frame_right, frame_left + 400) << "the plot's frame";
    const double share = (frame_right - frame_left - 1) / 24.0;
    // Each bar owns an equal share of the inner width and stands at its half. If the inside were
    // 720 pixels wide, a share would be 30 and the first bar would stand 15 pixels in.
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_NEAR(runs[i].centre(), frame_left + 1 + (i + 0.5) * share, 1.5) << "bar " << i;
}

TEST_F(Chart, RisingAndFallingDaysInTheirColours) {
    // Holds both colours side by side and repeated; the pairs RR and FF also show that neighbours
    // of one colour stay apart, since touching bars would be read as one run.
    const std::string pattern = "RFRRFFRF";
    std::vector<Day> days;
    float price = 100;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const float close = pattern[i] == 'R' ? price + 2 : price - 2;
        days.push_back({static_cast<std::int32_t>(940301 + i), price, std::max(price, close) + 1,
                        std::min(price, close) - 1, close, 500});
        price = close;
    }
    write_daily(root / "MIX_____.D01", days);
    for (const char* style : {"candles", "ohlc"}) {
        const auto runs = colour_runs(chart_png("MIX_____.D01", std::string("--style ") + style));
        std::string seen;
        for (const ColourRun& r : runs) seen += r.colour;
        EXPECT_EQ(seen, pattern) << style;
    }
    // Volume bars under the prices leave the candles where they were.
    const auto with_volume = colour_runs(chart_png("MIX_____.D01", "--volume"));
    EXPECT_EQ(with_volume.size(), pattern.size());
}

TEST_F(Chart, OneBarAndAFlatSeries) {
    write_daily(root / "ONE_____.D01", {{940315, 10, 12, 9, 11, 100}});
    auto runs = colour_runs(chart_png("ONE_____.D01"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].colour, 'R');
    // That allows centres from 280 to 440 of the 800 columns.
    EXPECT_NEAR(runs[0].centre(), 800 * 0.45, 800 * 0.1) << "in the middle of the plot";
    EXPECT_GE(runs[0].last - runs[0].first, 15) << "one bar gets a candle, not a line";

    std::vector<Day> flat;
    for (int i = 0; i < 10; ++i) flat.push_back({940301 + i, 50, 50, 50, 50, 0});
    write_daily(root / "FLAT____.D01", flat);
    runs = colour_runs(chart_png("FLAT____.D01"));
    ASSERT_EQ(runs.size(), 10u);
    for (const ColourRun& r : runs) {
        // The top is compared with the first bar's, as equal prices must come out at one height,
        // and then has to lie between rows 80 and 320 of 400.
        EXPECT_EQ(r.top, runs[0].top);
        EXPECT_GT(r.top, 400 * 0.2) << "the flat price is in the middle, not at an edge";
        EXPECT_LT(r.top, 400 * 0.8);
    }
}

// Rising series too long for a candle per column: bars are folded to the pixel columns, which
// they fill from left to right, each column as high as or higher than the one before.
void expect_filled_rising(const Picture& p) {
    const auto tops = rising_tops(p);
    int first = -1, last = -1, filled = 0;
    for (int x = 0; x < p.width; ++x)
        if (tops[x] >= 0) {
            if (first < 0) first = x;
            last = x;
            ++filled;
        }
    // Without any rising pixel the index below would be -1. The ASSERT leaves only this helper,
    // not the test that called it.
    ASSERT_GE(first, 0);
    EXPECT_LT(first, p.width * 0.05);
    EXPECT_GT(last, p.width * 0.85);
    // Up to one column in twenty between the ends may lack the colour, which leaves room for
    // rounding but not for separate candles with gaps.
    EXPECT_GT(filled, (last - first) * 0.95);
    EXPECT_GT(tops[first], tops[last] + p.height / 2);
    for (int x = first + 1; x <= last; ++x)
        if (tops[x] >= 0 && tops[x - 1] >= 0) {
            // One pixel of slack, since prices are rounded to whole rows.
            EXPECT_LE(tops[x], tops[x - 1] + 1) << x;
        }
}

TEST_F(Chart, ADayOfMinutesAndThirtyYearsOfDays) {
    // A minute record here is seven 4-byte singles, 28 bytes, with the clock last; 390 of them
    // cover 09:30 to 15:59.
    std::string minutes(390 * 28, '\0');
    for (int m = 0; m < 390; ++m) {
        // Minutes since midnight become hours * 100 + minutes: m = 30 gives 600, which is 1000, or
        // ten o'clock.
        const float clock = static_cast<float>((570 + m) / 60 * 100 + (570 + m) % 60);
        const float open = 200 + m * 0.1f;
        const float fields[] = {940315, open, open + 0.15f, open - 0.05f, open + 0.1f, 10, clock};
        for (int f = 0; f < 7; ++f) put_single(minutes, m * 28 + f * 4, fields[f]);
    }
    std::ofstream(root / "DAY_____.M01", std::ios::binary) << minutes;
    expect_filled_rising(chart_png("DAY_____.M01"));

    write_daily(root / "YEARS___.D01",
                rising_days(365 * 30 + 7, sys_days{year{1990} / 1 / 1}, 10, 0.01f));
    expect_filled_rising(chart_png("YEARS___.D01", "--volume"));

    // The same as text: the axis names the hours and the years.
    auto o = run_kvtprice(root, "chart DAY_____.M01 --size 100x20");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("15 Mar 1994 09:30 \u2013 15 Mar 1994 15:59"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("12:00"), std::string::npos) << o.out;
    o = run_kvtprice(root, "chart YEARS___.D01 --size 100x20");
    EXPECT_NE(o.out.find("2000"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("2010"), std::string::npos) << o.out;
    // The title counts the records of the file, not the bars they were folded into.
    EXPECT_NE(o.out.find("10957 records"), std::string::npos) << o.out;
}

TEST_F(Chart, SvgAndPanelsAndLines) {
    write_daily(root / "A_______.D01", rising_days(20));
    write_daily(root / "B_______.D01", rising_days(15, sys_days{year{1994} / 3 / 10}, 50));
    auto o = run_kvtprice(root, "chart A_______.D01 B_______.D01 --out c.svg --volume");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string svg = slurp(root / "c.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // No --size is given here, so this is the default width. The closing quote is left out so that
    // a unit or decimals may follow the number.
    EXPECT_NE(svg.find("width=\"1000"), std::string::npos);

    // One panel each: the two series, one above the other.
    const Picture panels = chart_png("A_______.D01 B_______.D01");
    const auto tops = rising_tops(panels);
    // Columns without the colour hold -1, which would win as the minimum, so they are compared as
    // a very large number instead.
    const int highest = *std::min_element(tops.begin(), tops.end(), [](int a, int b) {
        return (a < 0 ? 1 << 30 : a) < (b < 0 ? 1 << 30 : b);
    });
    int lowest_bottom = 0;
    for (int x = 0; x < panels.width; ++x)
        for (int y = panels.height - 1; y >= 0; --y)
            if (panels.at(x, y) == chart::rising_colour) {
                lowest_bottom = std::max(lowest_bottom, y);
                break;
            }
    EXPECT_LT(highest, 400 / 2);
    // With one panel above the other, rising pixels must be found on both sides of the picture's
    // middle row.
    EXPECT_GT(lowest_bottom, 400 / 2);

    // Overlaid lines: no candle colours, one picture.
    const Picture lines = chart_png("A_______.D01 B_______.D01", "--style line");
    EXPECT_TRUE(colour_runs(lines).empty());
}

TEST_F(Chart, TextForATerminalFitsItsSize) {
    write_daily(root / "RISE____.D01", rising_days(30));
    for (auto [cols, rows] : {std::pair{60, 16}, {120, 40}}) {
        const auto o = run_kvtprice(root, "chart RISE____.D01 --volume --size " +
                                              std::to_string(cols) + "x" + std::to_string(rows));
        ASSERT_EQ(o.status, 0) << o.err;
        // Output goes to a file here, so no escape sequence may appear in it.
        EXPECT_EQ(o.out.find('\x1b'), std::string::npos) << "no colour into a file";
        int lines = 0;
        std::size_t start = 0;
        // Only lines closed by a newline are counted, so the last row has to end with one too.
        for (std::size_t end; (end = o.out.find('\n', start)) != std::string::npos;
             start = end + 1, ++lines) {
            const std::string line = o.out.substr(start, end - start);
            // Counts characters, not bytes: continuation bytes of UTF-8 have the form 10xxxxxx and
            // are left out, so the three bytes of the dash in the title count as one.
            const auto chars = std::count_if(line.begin(), line.end(),
                                             [](unsigned char c) { return (c & 0xc0) != 0x80; });
            EXPECT_LE(chars, cols) << line;
        }
        EXPECT_EQ(lines, rows);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the output begins with the title.
        EXPECT_EQ(o.out.rfind("RISE____.D01   1 Mar 1994 \u2013 30 Mar 1994   30 records", 0), 0u)
            << o.out;
    }
}

TEST_F(Chart, PlainErrors) {
    write_daily(root / "GOOD____.D01", rising_days(5));
    // One byte more than a whole daily record of 40.
    std::ofstream(root / "ODD_____.D01", std::ios::binary) << std::string(41, '\0');
    std::ofstream(root / "NONE____.D01", std::ios::binary) << "";
    struct Case {
        const char* args;
        // Status 1 stands for files that cannot be read, written or charted, status 2 for a
        // command line that is wrong in itself.
        int status;
        const char* message;
    } cases[] = {
        {"MISSING_.D01", 1, "MISSING_.D01: cannot be read"},
        {"ODD_____.D01", 1, "ODD_____.D01: 41 bytes are not a whole number of 40-byte daily"},
        {"NONE____.D01", 1, "NONE____.D01: holds no prices"},
        {"GOOD____.D01 --start 950101", 1, "GOOD____.D01: no records from 950101 to the end"},
        {"GOOD____.D01 --start 1994-03-10 --stop 1994-03-20", 1,
         "GOOD____.D01: no records from 940310 to 940320"},
        {"GOOD____.D01 MISSING_.D01 --out c.png", 1, "MISSING_.D01: cannot be read"},
        {"GOOD____.D01 --out c.gif", 2, "neither a .png nor a .svg"},
        {"GOOD____.D01 --out no/such/dir/c.png", 1, "c.png: cannot be written"},
        {"GOOD____.D01 --start 94x101", 2, "is not a date"},
        {"GOOD____.D01 --start 940305 --stop 940301", 2, "is after --stop"},
        {"GOOD____.D01 --size 10", 2, "--size: 10"},
        {"GOOD____.D01 GOOD____.D01 GOOD____.D01 --size 80x12", 2, "3 panels need a height of 15"},
        {"good.txt", 2, "tells no record kind"},
    };
    for (const Case& c : cases) {
        const auto o = run_kvtprice(root, std::string("chart ") + c.args);
        EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.args << "\n" << o.err;
        // Exactly one line on standard error, so no usage text or second message may follow.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.args << "\n" << o.err;
    }
    // One case above names c.png with a good file first and a missing one second, so the files
    // have to be read before the picture is written.
    EXPECT_FALSE(fs::exists(root / "c.png")) << "nothing is drawn when a file fails";
    // A range that holds records: charted.
    EXPECT_EQ(run_kvtprice(root, "chart GOOD____.D01 --start 940302 --stop 1994-03-04 --size 40x10")
                  .status,
              0);
}

}  // namespace
