/*
 * Turns price and time ranges into axis ticks and labels, and the numeric dates and times of price
 * records into text. For a time axis, each stamp is decoded into a calendar date, a day number and
 * a minute. The steps are then tried from fine to coarse until the number of step changes between
 * neighbouring bars fits the wanted number of labels. Each label carries the index of its bar, so
 * the caller can place it. Stamps whose date cannot be read fall back to plain numbers. Nothing is
 * kept between calls.
 */
#include <kvt/chart/chart_axis.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace kvtprice::chart {

namespace {

constexpr std::array<const char*, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12 before the call.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Rounds down where plain division rounds towards zero: -1 / 7 is 0, but floor_div(-1, 7) is -1.
// Without it, the days just before 1970 would share group 0 with those just after.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1 January 1970 of a proleptic Gregorian date.
std::int64_t day_number(const CalendarDate& d) {
    // Years are counted from March here, which puts the leap day at the end of a year. 1 January
    // 1970 therefore belongs to 1969: era 4, year 369 of it, day 306 of that year, and the sum
    // below comes to 0.
    const int y = d.year - (d.month <= 2);
    const std::int64_t era = floor_div(y, 400);
    const int year_of_era = static_cast<int>(y - era * 400);
    const int day_of_year = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

std::string day_month(const CalendarDate& d) {
    return std::to_string(d.day) + " " + month_names[d.month - 1];
}

std::string clock_text(int minute) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
    return text;
}

enum class Unit { minute, hour, day, week, month, year };

struct Step {
    Unit unit;
    int count;
};

// Must stay ordered from fine to coarse: time_labels takes the first step that fits and stops
// looking once a step shows no change.
constexpr Step steps[] = {
    {Unit::minute, 1}, {Unit::minute, 5}, {Unit::minute, 15}, {Unit::minute, 30}, {Unit::hour, 1},
    {Unit::hour, 2},   {Unit::hour, 3},   {Unit::hour, 6},    {Unit::hour, 12},   {Unit::day, 1},
    {Unit::week, 1},   {Unit::week, 2},   {Unit::month, 1},   {Unit::month, 2},   {Unit::month, 3},
    {Unit::month, 6},  {Unit::year, 1},   {Unit::year, 2},    {Unit::year, 5},    {Unit::year, 10},
    {Unit::year, 20},  {Unit::year, 50},  {Unit::year, 100},
};

struct When {
    CalendarDate date;
    std::int64_t day = 0;
    int minute = 0;
};

// Numbers the step that a stamp falls in; two stamps share a step when their keys are equal. Keys
// compare only under the same step. On day 0 with 15 minutes, 10:02 and 10:14 both give 40 and
// 10:15 gives 41.
std::int64_t key(const When& w, Step s) {
    switch (s.unit) {
        case Unit::minute:
            return floor_div(w.day * 1440 + w.minute, s.count);
        case Unit::hour:
            return floor_div(w.day * 24 + w.minute / 60, s.count);
        case Unit::day:
            return w.day;
        case Unit::week:  // weeks begin on Mondays; 1 January 1970 was a Thursday
            // Adding 3 puts the Mondays on multiples of 7: Sunday 4 January 1970 is day 3 and
            // gives 6 / 7 = 0, Monday is day 4 and gives 1.
            return floor_div(floor_div(w.day + 3, 7), s.count);
        case Unit::month:
            // Months are counted through the years, so December 1999 is 23999 and January 2000 is
            // 24000, and groups of 2, 3 or 6 begin anew each January.
            return floor_div(w.date.year * 12 + w.date.month - 1, s.count);
        case Unit::year:
            return floor_div(w.date.year, s.count);
    }
    return 0;
}

// A label names the step that begins at its stamp: a bar of several records that starts at
// 10:02 and holds 10:00 is labelled 10:00.
std::string label_text(const When& w, const When* previous, Step step) {
    const bool new_year = !previous || previous->date.year != w.date.year;
    switch (step.unit) {
        case Unit::minute:
        case Unit::hour: {
            // Where the day differs from that of the label before, the date replaces the time. The
            // first label has no predecessor and shows its time.
            if (previous && previous->day != w.day) return day_month(w.date);
            const int minutes = step.count * (step.unit == Unit::hour ? 60 : 1);
            return clock_text(w.minute / minutes * minutes);
        }
        case Unit::day:
        case Unit::week:
            return new_year ? day_month(w.date) + " " + std::to_string(w.date.year)
                            : day_month(w.date);
        case Unit::month:
            return new_year ? std::string(month_names[w.date.month - 1]) + " " +
                                  std::to_string(w.date.year)
                            : month_names[w.date.month - 1];
        case Unit::year:
            return std::to_string(w.date.year);
    }
    return {};
}

std::vector<TimeLabel> numbered_labels(std::span<const Stamp> stamps, std::size_t max_labels) {
    std::vector<TimeLabel> labels;
    // Rounded up so the limit holds: 25 stamps and 10 labels give 34 / 10 = 3, hence 9 labels at
    // 0, 3, ... 24.
    const std::size_t every = std::max<std::size_t>(
        1, (stamps.size() + max_labels - 1) / std::max<std::size_t>(1, max_labels));
    for (std::size_t i = 0; i < stamps.size(); i += every)
        labels.push_back({i, std::to_string(stamps[i].date)});
    return labels;
}

}  // namespace

// Reads three forms by their ranges, which do not overlap: 20240315 as it stands, 1240315 as 2000
// + 124 - 100 = 2024, and 991231 as 1999. Other numbers and impossible days give nullopt.
std::optional<CalendarDate> calendar_date(std::int32_t date) {
    CalendarDate d;
    if (date >= 19000101 && date <= 29991231) {
        d.year = date / 10000;
    } else if (date >= 1000101 && date <= 1991231) {
        d.year = 2000 + date / 10000 - 100;
    } else if (date >= 101 && date <= 991231) {
        d.year = 1900 + date / 10000;
    } else {
        return std::nullopt;
    }
    d.month = date / 100 % 100;
    d.day = date % 100;
    // The month is tested first because days_in_month uses it as an index.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in_month(d.year, d.month))
        return std::nullopt;
    return d;
}

// Takes HHMM below 2400 or HHMMSS from 10000 on: 1002 and 100230 both give 602, the seconds being
// dropped. Numbers from 2400 to 9999 belong to neither form and give nullopt.
std::optional<int> minute_of_day(std::int32_t time) {
    int hours, minutes;
    if (time >= 0 && time < 2400) {
        hours = time / 100;
        minutes = time % 100;
    } else if (time >= 10000 && time < 240000) {
        hours = time / 10000;
        minutes = time / 100 % 100;
        if (time % 100 >= 60) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (minutes >= 60) return std::nullopt;
    return hours * 60 + minutes;
}

// A date or time that cannot be decoded is shown as its raw number, so a bad record stays
// recognisable.
std::string stamp_text(const Stamp& stamp, bool with_time) {
    const auto date = calendar_date(stamp.date);
    std::string text =
        date ? day_month(*date) + " " + std::to_string(date->year) : std::to_string(stamp.date);
    if (with_time) {
        const auto minute = minute_of_day(stamp.time);
        text += " " + (minute ? clock_text(*minute) : std::to_string(stamp.time));
    }
    return text;
}

std::pair<double, double> padded_range(double low, double high) {
    if (high < low) std::swap(low, high);
    // A flat range would leave no height to scale by: 100 to 100 becomes 99 to 101, and 0 to 0
    // becomes -1 to 1.
    if (high == low) {
        const double room = low == 0 ? 1 : std::fabs(low) * 0.01;
        return {low - room, high + room};
    }
    const double room = (high - low) * 0.05;
    return {low - room, high + room};
}

// Rounds the ideal spacing up to 1, 2, 2.5, 5 or 10 times a power of ten. From 95 to 205 with 6
// ticks, raw is 18.3 and magnitude 10, so the step is 20 and the ticks run from 100 to 200.
std::vector<PriceTick> price_ticks(double low, double high, std::size_t max_ticks) {
    std::vector<PriceTick> ticks;
    // Written as !(high > low) so that NaN is turned away too.
    if (!(high > low) || max_ticks == 0 || !std::isfinite(high - low)) return ticks;
    const double raw = (high - low) / static_cast<double>(max_ticks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    }
    // A step of 0.25 first gets 1 decimal; 0.25 * 10 = 2.5 is not whole, so the test below adds a
    // second. The 1e-9 keeps a logarithm that lands just under a whole number from costing an
    // extra digit.
    int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    if (std::fabs(std::round(step * std::pow(10.0, decimals)) - step * std::pow(10.0, decimals)) >
        1e-6)
        ++decimals;  // 2.5, 0.25
    // Each value is n times the step, not a running sum, so rounding errors do not build up. The
    // small allowance keeps a tick that falls on high itself.
    for (double n = std::ceil(low / step); n * step <= high + step * 1e-9; ++n) {
        const double value = n * step;
        char text[64];
        // ceil() of a small negative number gives -0.0, which would print as "-0".
        std::snprintf(text, sizeof text, "%.*f", decimals, value == 0 ? 0.0 : value);
        ticks.push_back({value, text});
        if (ticks.size() > max_ticks + 1) break;  // rounding never makes this many
    }
    return ticks;
}

std::string compact_number(double value) {
    char text[32];
    // The unit is chosen by size without the sign: -12345 becomes "-12.3k", while 9999 stays in
    // full.
    const double a = std::fabs(value);
    if (a >= 1e9)
        std::snprintf(text, sizeof text, "%.3gG", value / 1e9);
    else if (a >= 1e6)
        std::snprintf(text, sizeof text, "%.3gM", value / 1e6);
    else if (a >= 1e4)
        std::snprintf(text, sizeof text, "%.3gk", value / 1e3);
    else
        std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::vector<TimeLabel> time_labels(std::span<const Stamp> stamps, bool intraday,
                                   std::size_t max_labels) {
    if (stamps.empty()) return {};
    max_labels = std::max<std::size_t>(1, max_labels);
    std::vector<When> when(stamps.size());
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        const auto date = calendar_date(stamps[i].date);
        // One unreadable date switches the whole axis to numbers, since the steps need every stamp
        // decoded.
        if (!date) return numbered_labels(stamps, max_labels);
        when[i].date = *date;
        when[i].day = day_number(*date);
        if (intraday) when[i].minute = minute_of_day(stamps[i].time).value_or(0);
    }
    for (const Step& step : steps) {
        if (!intraday && (step.unit == Unit::minute || step.unit == Unit::hour)) continue;
        std::size_t count = 0;
        // Counts the step changes and gives up once there are too many. Ten bars from 10:00 to
        // 10:09 with 4 labels: one minute changes 9 times, five minutes once, so bar 5 gets
        // "10:05".
        for (std::size_t i = 1; i < when.size() && count <= max_labels; ++i)
            count += key(when[i], step) != key(when[i - 1], step);
        if (count == 0) break;  // coarser steps give no more labels
        if (count > max_labels) continue;
        std::vector<TimeLabel> labels;
        const When* previous = nullptr;
        // Starts at 1 because a label marks a change from the bar before, which bar 0 does not
        // have.
        for (std::size_t i = 1; i < when.size(); ++i) {
            if (key(when[i], step) == key(when[i - 1], step)) continue;
            labels.push_back({i, label_text(when[i], previous, step)});
            previous = &when[i];
        }
        return labels;
    }
    // One day, hour or minute: the first stamp tells where the bars are.
    return {{0, intraday ? clock_text(when[0].minute)
                         : day_month(when[0].date) + " " + std::to_string(when[0].date.year)}};
}

}  // namespace kvtprice::chart
