// Where a chart puts its axis labels: round price steps, and time labels that step by years,
// months, weeks, days, hours or minutes as the span of the bars needs. The family's dates
// (YYMMDD for 1900-1999, 1YYMMDD from 2000; also YYYYMMDD) are read as calendar dates.
#pragma once

#include <kvt/chart/chart_series.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvtprice::chart {

struct CalendarDate {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
};

// The calendar date of a stored date number; nothing when it is not one.
std::optional<CalendarDate> calendar_date(std::int32_t date);
// Minutes after midnight of a stored time (HHMM, or HHMMSS from 10000 on); nothing when the
// number is no time of day.
std::optional<int> minute_of_day(std::int32_t time);

// "15 Mar 1994", "15 Mar 1994 09:30"; the numbers as they stand when they are no date or time.
std::string stamp_text(const Stamp& stamp, bool with_time);

struct PriceTick {
    double value = 0;
    std::string label;
};

// Ticks at a round step (1, 2, 2.5 or 5 times a power of ten) from `low` to `high`, at most
// `max_ticks` of them and as many as that allows.
std::vector<PriceTick> price_ticks(double low, double high, std::size_t max_ticks);

// The price range a panel shows for bars reaching from `low` to `high`: a little room above and
// below, and a range of its own around a flat series.
std::pair<double, double> padded_range(double low, double high);

// "1.2M", "350k", "900": a volume in a few characters.
std::string compact_number(double value);

struct TimeLabel {
    std::size_t index = 0;  // of the stamp it stands at
    std::string text;
};

// Labels at the stamps where a new year, month, week, day, hour or minute step begins, at the
// finest step that gives no more than `max_labels`. `intraday` allows hours and minutes.
// Stamps that are no dates are labelled with their numbers at even intervals.
std::vector<TimeLabel> time_labels(std::span<const Stamp> stamps, bool intraday,
                                   std::size_t max_labels);

}  // namespace kvtprice::chart
