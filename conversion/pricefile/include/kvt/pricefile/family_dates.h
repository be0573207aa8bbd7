// The family's date and time numbers and the calendar.
//
// A price file holds a date as a number: YYMMDD for the years 1900 to 1999 (940103 is
// 3 January 1994) and 1YYMMDD for 2000 to 2099 (1090302 is 2 March 2009), which a single holds
// exactly. Times are HHMM (1530 is half past three in the afternoon).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kvt::conversion {

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// True for a real day of a year from 1900 to 2099.
bool is_family_date(const CalendarDate& date);

// The date number of a real day from 1900 to 2099; nothing for any other.
std::optional<std::int32_t> family_date_number(const CalendarDate& date);

// The day a date number stands for; nothing when the number is not a whole YYMMDD or 1YYMMDD
// number of a real day.
std::optional<CalendarDate> calendar_date(double number);

// "1994-01-03".
std::string iso_text(const CalendarDate& date);

// "15:30" for the time number 1530; nothing when the number is not a whole HHMM time.
std::optional<std::string> clock_text(double number);

}  // namespace kvt::conversion
