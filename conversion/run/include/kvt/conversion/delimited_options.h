// The choices by which kvtprice reads delimited text beyond the family's rule
// (delimited_reading.h reads by them).
#pragma once

#include <array>
#include <string>

namespace kvt::conversion {

enum class HeaderLine {
    automatic,  // the first line is a header when its date field does not read as a date
    skip,       // the first line is always a header
    none,       // every line is data
};

// How the date field is written. as_number: the family's date number as it stands; the others
// are turned into it (YYMMDD for 1900 to 1999, 1YYMMDD for 2000 to 2099).
enum class DateFormat { as_number, yymmdd, yyyymmdd, iso, mdy, dmy };
// How the time field is written; the others are turned into the family's HHMM.
enum class TimeFormat { as_number, hhmm, hh_mm, hh_mm_ss };

struct DelimitedReading {
    HeaderLine header = HeaderLine::automatic;
    DateFormat date_format = DateFormat::as_number;
    TimeFormat time_format = TimeFormat::as_number;
    char decimal_point = '.';  // "." or ","
    // Report every field that cannot be read; otherwise it takes the family's value silently.
    bool strict = true;
    // Per definition field index: the header text of the column that holds the field (matched
    // without regard to case); empty when the field is given by its number.
    std::array<std::string, 10> column_names{};
};

}  // namespace kvt::conversion
