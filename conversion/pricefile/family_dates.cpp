/*
 * Converts between calendar days, packed date numbers and text. Encoding and decoding both pass
 * through is_family_date, so an impossible day is refused in either direction. iso_text does no
 * such check and prints whatever day it is given.
 */
#include <kvt/pricefile/family_dates.h>

#include <cmath>
#include <cstdio>

namespace kvt::conversion {

namespace {

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

}  // namespace

bool is_family_date(const CalendarDate& date) {
    // The month is checked before days_in_month is called, because that function uses it as a
    // table index.
    return date.year >= 1900 && date.year <= 2099 && date.month >= 1 && date.month <= 12 &&
           date.day >= 1 && date.day <= days_in_month(date.year, date.month);
}

std::optional<std::int32_t> family_date_number(const CalendarDate& date) {
    if (!is_family_date(date)) return std::nullopt;
    return (date.year - 1900) * 10000 + date.month * 100 + date.day;
}

std::optional<CalendarDate> calendar_date(double number) {
    // The negated test also turns away NaN, and the bounds, 1 January 1900 and 31 December 2099,
    // keep the cast below in range.
    if (!(number >= 101 && number <= 1991231) || number != std::floor(number)) return std::nullopt;
    const auto whole = static_cast<std::int32_t>(number);
    const CalendarDate date{1900 + whole / 10000, whole / 100 % 100, whole % 100};
    if (!is_family_date(date)) return std::nullopt;
    return date;
}

std::string iso_text(const CalendarDate& date) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<std::string> clock_text(double number) {
    if (!(number >= 0 && number <= 2359) || number != std::floor(number)) return std::nullopt;
    const int whole = static_cast<int>(number);
    // 1260 passes the range test but has 60 minutes, so it is refused here.
    if (whole % 100 > 59) return std::nullopt;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 100, whole % 100);
    return text;
}

}  // namespace kvt::conversion
