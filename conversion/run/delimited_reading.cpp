#include "delimited_scan.h"

#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/delimited_reading.h>
#include <kvt/pricefile/family_dates.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace kvt::conversion {

namespace {

using delimited_scan::cr;
using delimited_scan::lf;

constexpr char quote = '"';
constexpr char end_of_file_mark = '\x1a';

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Reads `count` digits at `text[at]`; false when they are not all digits.
bool digits_at(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!detail::is_digit(text[i])) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Reads 1 or 2 digits at `at`, moving past them.
bool short_number(std::string_view text, std::size_t& at, int& value) {
    std::size_t n = 0;
    while (n < 2 && at + n < text.size() && detail::is_digit(text[at + n])) ++n;
    if (n == 0 || !digits_at(text, at, n, value)) return false;
    at += n;
    return true;
}

// Two-digit years as the C library reads them: 69 to 99 are the 1900s, 00 to 68 the 2000s.
int full_year(int two_digits) {
    return two_digits >= 69 ? 1900 + two_digits : 2000 + two_digits;
}

// A date text may carry a time after it ("2009-03-02 09:30", "2009-03-02T09:30:00").
std::string_view date_part(std::string_view text) {
    const auto cut = text.find_first_of(" T");
    return cut == std::string_view::npos ? text : text.substr(0, cut);
}

std::optional<CalendarDate> calendar_of(std::string_view text, DateFormat format) {
    CalendarDate date;
    switch (format) {
        case DateFormat::as_number:
            return std::nullopt;
        case DateFormat::yymmdd: {
            // Spreadsheets drop the leading zero of 010103.
            if (text.size() != 6 && text.size() != 5) return std::nullopt;
            const std::string padded =
                text.size() == 5 ? "0" + std::string(text) : std::string(text);
            int yy;
            if (!digits_at(padded, 0, 2, yy) || !digits_at(padded, 2, 2, date.month) ||
                !digits_at(padded, 4, 2, date.day))
                return std::nullopt;
            date.year = full_year(yy);
            return date;
        }
        case DateFormat::yyyymmdd:
            if (text.size() != 8 || !digits_at(text, 0, 4, date.year) ||
                !digits_at(text, 4, 2, date.month) || !digits_at(text, 6, 2, date.day))
                return std::nullopt;
            return date;
        case DateFormat::iso:
            text = date_part(text);
            if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
                !digits_at(text, 0, 4, date.year) || !digits_at(text, 5, 2, date.month) ||
                !digits_at(text, 8, 2, date.day))
                return std::nullopt;
            return date;
        case DateFormat::mdy:
        case DateFormat::dmy: {
            text = date_part(text);
            std::size_t at = 0;
            int first, second;
            if (!short_number(text, at, first) || at >= text.size()) return std::nullopt;
            const char separator = text[at];
            if (separator != '/' && separator != '.' && separator != '-') return std::nullopt;
            ++at;
            if (!short_number(text, at, second) || at >= text.size() || text[at] != separator)
                return std::nullopt;
            ++at;
            const std::size_t year_digits = text.size() - at;
            if (year_digits == 4) {
                if (!digits_at(text, at, 4, date.year)) return std::nullopt;
            } else if (year_digits == 2) {
                int yy;
                if (!digits_at(text, at, 2, yy)) return std::nullopt;
                date.year = full_year(yy);
            } else {
                return std::nullopt;
            }
            date.month = format == DateFormat::mdy ? first : second;
            date.day = format == DateFormat::mdy ? second : first;
            return date;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> read_whole_number(std::string_view text, char point) {
    text = trimmed(text);
    if (text.empty() || text.size() > max_field_text) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    char copy[max_field_text];
    if (point != '.') {
        // The family's reader knows "." only: the point becomes one, a "." stops the number.
        for (std::size_t i = 0; i < text.size(); ++i)
            copy[i] = text[i] == point ? '.' : text[i] == '.' ? '#' : text[i];
        first = copy;
        last = copy + text.size();
    }
    const ScannedNumber number = scan_ascii_number<false>(first, last);
    if (number.end != last) return std::nullopt;
    return number.value;
}

ReadValue read_date(std::string_view text, DateFormat format) {
    text = trimmed(text);
    if (format == DateFormat::as_number) {
        const auto number = read_whole_number(text, '.');
        if (!number) return {std::nullopt, ProblemKind::bad_date};
        const auto single = static_cast<float>(*number);
        if (*number != std::floor(*number) || static_cast<double>(single) != *number)
            return {std::nullopt, ProblemKind::inexact_date};
        return {*number, ProblemKind::bad_date};
    }
    const auto date = calendar_of(text, format);
    const auto number = date ? family_date_number(*date) : std::nullopt;
    if (!number) return {std::nullopt, ProblemKind::bad_date};
    return {static_cast<double>(*number), ProblemKind::bad_date};
}

ReadValue read_time(std::string_view text, TimeFormat format) {
    text = trimmed(text);
    const ReadValue bad{std::nullopt, ProblemKind::bad_time};
    if (format == TimeFormat::as_number) {
        const auto number = read_whole_number(text, '.');
        return number ? ReadValue{*number, ProblemKind::bad_time} : bad;
    }
    // A date and time in one field: the time is its last word.
    const auto space = text.find_last_of(" T");
    if (space != std::string_view::npos) text = text.substr(space + 1);
    int hour = 0, minute = 0, second = 0;
    switch (format) {
        case TimeFormat::as_number:
            break;
        case TimeFormat::hhmm:
            if (text.size() == 3) {
                if (!digits_at(text, 0, 1, hour) || !digits_at(text, 1, 2, minute)) return bad;
            } else if (text.size() != 4 || !digits_at(text, 0, 2, hour) ||
                       !digits_at(text, 2, 2, minute)) {
                return bad;
            }
            break;
        case TimeFormat::hh_mm:
        case TimeFormat::hh_mm_ss: {
            std::size_t at = 0;
            if (!short_number(text, at, hour) || at >= text.size() || text[at] != ':') return bad;
            if (!digits_at(text, at + 1, 2, minute)) return bad;
            at += 3;
            if (format == TimeFormat::hh_mm_ss) {
                // The family keeps minutes: the seconds are read and dropped.
                if (at >= text.size() || text[at] != ':' || !digits_at(text, at + 1, 2, second))
                    return bad;
                at += 3;
            }
            if (at != text.size()) return bad;
            break;
        }
    }
    if (hour > 23 || minute > 59 || second > 59) return bad;
    return {static_cast<double>(hour * 100 + minute), ProblemKind::bad_time};
}

CarefulFields::CarefulFields(const ConversionDefinition& definition, PeriodKind kind,
                             const DelimitedReading& reading)
    : date_format(reading.date_format),
      time_format(reading.time_format),
      point(reading.decimal_point == ',' ? ',' : '.'),
      strict(reading.strict) {
    if (auto date = definition_index_of(kind, "date"))
        date_number = definition.positions[static_cast<std::size_t>(*date)];
    if (reading.time_format != TimeFormat::as_number)
        if (auto time = definition_index_of(kind, "time"))
            time_number = definition.positions[static_cast<std::size_t>(*time)];
    // Only a strict reader or a date format needs the date read by hand.
    if (!strict && date_format == DateFormat::as_number) date_number = 0;
}

namespace {

// One field of a line as a CSV reader sees it.
struct FieldText {
    std::size_t end = 0;  // the delimiter or line end after it, or the end of the data
    std::string_view text;
    bool quoted = false;
    bool unclosed = false;  // a quote that the data ends inside
    bool complete = true;   // false: the data ends before the field does, and more may follow
};

// Reads the field that starts at `from`. A field that starts with a quote runs to the closing
// quote ("" stands for one quote; delimiters and line ends inside are text); anything between
// the closing quote and the delimiter is kept. `scratch` holds the text of a quoted field.
FieldText read_field(const char* data, std::size_t from, std::size_t size, bool is_last,
                     char separator, std::string& scratch) {
    FieldText field;
    if (from >= size || data[from] != quote) {
        field.end = delimited_scan::next_separator(data, from, size, separator);
        field.text = {data + from, field.end - from};
        field.complete = field.end < size || is_last;
        return field;
    }
    field.quoted = true;
    scratch.clear();
    std::size_t at = from + 1;
    for (;;) {
        const void* found = std::memchr(data + at, quote, size - at);
        if (!found) {
            if (!is_last) {
                field.complete = false;
                return field;
            }
            scratch.append(data + at, size - at);
            field.unclosed = true;
            field.end = size;
            break;
        }
        const std::size_t closing =
            static_cast<std::size_t>(static_cast<const char*>(found) - data);
        scratch.append(data + at, closing - at);
        if (closing + 1 == size && !is_last) {
            field.complete = false;  // "" may be cut in two
            return field;
        }
        if (closing + 1 < size && data[closing + 1] == quote) {
            scratch += quote;
            at = closing + 2;
            continue;
        }
        field.end = delimited_scan::next_separator(data, closing + 1, size, separator);
        if (field.end == size && !is_last) {
            field.complete = false;
            return field;
        }
        scratch.append(data + closing + 1, field.end - closing - 1);
        break;
    }
    field.text = scratch;
    return field;
}

bool only_end_marks(const char* first, const char* last) {
    return std::all_of(first, last, [](char c) { return c == end_of_file_mark || is_blank(c); });
}

// The fields of the line at `from`, and where the next line starts; nothing when the data
// ends inside the line and more may follow.
struct Line {
    std::vector<std::string> fields;
    std::size_t next = 0;
};
std::optional<Line> read_line(const char* data, std::size_t from, std::size_t size, bool is_last,
                              char separator) {
    Line line;
    std::string scratch;
    std::size_t at = from;
    for (;;) {
        const FieldText field = read_field(data, at, size, is_last, separator, scratch);
        if (!field.complete) return std::nullopt;
        line.fields.emplace_back(field.text.substr(0, max_field_text));
        if (field.end == size) {
            line.next = size;
            return line;
        }
        const char c = data[field.end];
        at = field.end + 1;
        if (c == separator && c != cr) continue;
        if (c == cr && at < size && data[at] == lf) ++at;
        line.next = at;
        return line;
    }
}

bool same_name(std::string_view a, std::string_view b) {
    a = trimmed(a);
    b = trimmed(b);
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return up(x) == up(y); });
}

// Whether the first line is a header: its date field (or, without one, its first mapped field)
// does not read as a date (as a number).
bool looks_like_header(const Line& line, const DelimitedReading& reading,
                       const ConversionDefinition& definition, PeriodKind kind) {
    std::size_t number = 0;
    if (auto date = definition_index_of(kind, "date"))
        number = definition.positions[static_cast<std::size_t>(*date)];
    if (number == 0) {
        for (int j = 0; j < field_count_of_kind(kind); ++j)
            if (definition_field(kind, j) && definition.positions[j] != 0 &&
                (number == 0 || definition.positions[j] < number))
                number = definition.positions[j];
        if (number == 0 || number > line.fields.size()) return false;
        return !read_whole_number(line.fields[number - 1], reading.decimal_point);
    }
    if (number > line.fields.size()) return false;
    return !read_date(line.fields[number - 1], reading.date_format).value;
}

}  // namespace

DelimitedFileStart begin_delimited_file(std::span<const char> first_chunk, bool whole_file,
                                        char delimiter, const DelimitedReading& reading,
                                        const ConversionDefinition& definition, PeriodKind kind,
                                        ProblemSink& problems) {
    const char separator = delimiter == lf ? cr : delimiter;
    const char* data = first_chunk.data();
    const std::size_t size = first_chunk.size();
    DelimitedFileStart start;
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) start.data_start = 3;

    const bool by_name = std::any_of(reading.column_names.begin(), reading.column_names.end(),
                                     [](const std::string& name) { return !name.empty(); });
    if (reading.header == HeaderLine::none && !by_name) return start;
    if (only_end_marks(data + start.data_start, data + size) && whole_file) return start;
    const auto line = read_line(data, start.data_start, size, whole_file, separator);
    if (!line) {
        // The conversion refuses the line itself, unless its names are wanted first.
        if (!by_name) return start;
        problems.report({ProblemKind::header_too_long, start.data_start, 0, {}});
        start.ok = false;
        return start;
    }
    const bool header = by_name || reading.header == HeaderLine::skip ||
                        looks_like_header(*line, reading, definition, kind);
    if (!header) return start;

    std::string text(data + start.data_start, line->next - start.data_start);
    while (!text.empty() && (text.back() == cr || text.back() == lf)) text.pop_back();
    problems.report(
        {ProblemKind::header_skipped, start.data_start, 0, text.substr(0, max_field_text)});
    start.data_start = line->next;
    if (!by_name) return start;

    Positions positions = definition.positions;
    for (std::size_t j = 0; j < reading.column_names.size(); ++j) {
        const std::string& name = reading.column_names[j];
        if (name.empty()) continue;
        auto found = std::find_if(line->fields.begin(), line->fields.end(),
                                  [&](const std::string& field) { return same_name(field, name); });
        if (found == line->fields.end()) {
            problems.report({ProblemKind::no_such_column, 0, 0, name});
            start.ok = false;
            continue;
        }
        positions[j] = static_cast<std::uint16_t>(found - line->fields.begin() + 1);
    }
    start.positions = positions;
    return start;
}

namespace {

// The careful reader. `by_hand`: some field number (a formatted date or time, a tick date) must
// be looked at in every line, which costs a few compares per field; without it the common
// field costs what it costs the family's reader, and a daily or minute date number that is not
// whole (the one fault the short scan lets through) is caught in the record, once per line.
// `decimal_comma`: the point is ","; a constant, since the short scan is faster for it.
template <bool by_hand, bool decimal_comma>
DelimitedChunkResult convert_carefully(std::span<const char> chunk, bool starts_after_cr,
                                       bool is_last_chunk, char delimiter,
                                       const DelimitedLayout& layout, const CarefulFields& fields,
                                       PeriodKind kind, RecordBuffers& buffers,
                                       PriceFileWriter& output, ProblemSink& problems) {
    using namespace delimited_scan;
    const char separator = delimiter == lf ? cr : delimiter;
    const char* const data = chunk.data();
    const std::size_t size = chunk.size();
    unsigned char* const record = buffers.data(kind);
    const auto record_bytes = buffers.record(kind);
    DelimitedChunkResult result;

    const DelimitedLayout::Slot* const slots = layout.slots();
    const std::uint16_t* const first = layout.first_slots();
    const std::size_t numbered = layout.numbered_fields();
    const std::size_t date_number = fields.date_number;
    const std::size_t time_number = fields.time_number;
    const std::size_t formatted_date =
        fields.date_format == DateFormat::as_number ? 0 : date_number;
    const bool strict = fields.strict;
    constexpr char point = decimal_comma ? ',' : '.';
    const bool check_date_in_record = !by_hand && strict && date_number != 0;

    std::size_t line_start = 0;
    if (starts_after_cr && size != 0 && data[0] == lf) line_start = 1;
    std::size_t field_start = line_start;
    std::size_t field_number = 0;
    std::string scratch;

    // The problems of the line being read: told when the line is complete, so that a line the
    // chunk cuts (and the next chunk reads again) is told once.
    std::vector<InputProblem> held;
    auto hold = [&](ProblemKind problem, std::size_t offset, std::size_t number,
                    std::string_view text) {
        held.push_back({problem, offset, number, std::string(text.substr(0, max_field_text))});
    };

    // Only mapped fields are read: a column nobody asked for cannot stop the conversion.
    // Its state is copied, never referred to, so that the loop keeps it in registers although
    // the slow path (out of line) stores fields too.
    auto store_field = [ numbered, first, slots, record ](double value, std::size_t number)
        __attribute__((always_inline)) {
        if (number > numbered) return;
        const float single = round_to_single(value);
        for (std::uint16_t i = first[number], last = first[number + 1]; i != last; ++i) {
            if (slots[i].is_int32) {
                const std::int32_t whole = truncate_to_int32(single);
                std::memcpy(record + slots[i].offset, &whole, sizeof whole);
            } else {
                std::memcpy(record + slots[i].offset, &single, sizeof single);
            }
        }
    };
    // The value of a mapped field's text, by its role; a text that does not read is held as a
    // problem and gives the family's value.
    auto value_of = [&](std::string_view text, std::size_t number, std::size_t offset) {
        if (number == date_number || number == time_number) {
            const ReadValue read = number == date_number ? read_date(text, fields.date_format)
                                                         : read_time(text, fields.time_format);
            if (read.value) return *read.value;
            if (strict) {
                // The file is not kept; a whole stand-in is not told twice.
                hold(read.problem, offset, number, text);
                return 0.0;
            }
        } else if (auto value = read_whole_number(text, fields.point)) {
            return *value;
        } else if (strict) {
            hold(trimmed(text).empty() ? ProblemKind::empty_field : ProblemKind::not_a_number,
                 offset, number, text);
        }
        std::string copy(text);
        if (fields.point != '.') std::replace(copy.begin(), copy.end(), fields.point, '.');
        return ascii_to_double(copy);
    };
    auto tell_held = [&]() __attribute__((noinline)) {
        for (const InputProblem& problem : held) problems.report(problem);
        held.clear();
    };
    auto date_not_whole = [ record, date_number, &hold ](std::size_t at) __attribute__((noinline)) {
        float date;
        std::memcpy(&date, record, sizeof date);
        char text[32];
        const auto done = std::to_chars(text, text + sizeof text, date);
        hold(ProblemKind::inexact_date, at, date_number,
             std::string_view(text, static_cast<std::size_t>(done.ptr - text)));
    };
    auto end_line = [&](std::size_t line_end, std::size_t field_count)
        __attribute__((always_inline)) {
        if (strict && field_count < numbered) [[unlikely]]
            hold(ProblemKind::missing_field, line_end, field_count, {});
        if (check_date_in_record) {
            // Singles from 2^23 up are whole; the short scan gives none beyond 9,999,999.
            float date;
            std::memcpy(&date, record, sizeof date);
            if (std::fabs(date) < 0x1p23f &&
                date != static_cast<float>(static_cast<std::int32_t>(date))) [[unlikely]]
                date_not_whole(line_start);
        }
        output.append(record_bytes.data(), record_bytes.size());
        ++result.records;
        if (!held.empty()) [[unlikely]]
            tell_held();
    };

    const bool short_fields =
        !detail::is_digit(separator) && separator != fields.point && separator != quote;

    enum class Slow { field, incomplete, blank_line, end, last_line };
    struct SlowResult {
        Slow what;
        std::size_t at;  // the delimiter or line end after the field; the next line's start
                         // after a blank line
    };
    // A field the short scan does not take, kept out of line (and away from the loop's
    // positions, which stay in registers) so that the common loop stays small.
    auto slow_field = [&, store_field ](std::size_t number,
                                        std::size_t start) __attribute__((noinline))->SlowResult {
        const FieldText field = read_field(data, start, size, is_last_chunk, separator, scratch);
        if (!field.complete) return {Slow::incomplete, 0};
        const std::size_t at = field.end;
        const bool line_ends_here = at == size || data[at] != separator || separator == cr;
        if (number == 1 && !field.quoted && field.text.empty() && line_ends_here) {
            // A blank line is no record.
            if (at == size) return {Slow::end, at};
            std::size_t next = at + 1;
            if (data[at] == cr && next < size && data[next] == lf) ++next;
            return {Slow::blank_line, next};
        }
        if (number <= numbered && first[number] != first[number + 1]) {
            const std::string_view text = field.text.substr(0, max_field_text);
            const double read = value_of(text, number, start);
            try {
                store_field(read, number);
            } catch (const FloatingPointError&) {
                if (!strict) throw;
                hold(ProblemKind::too_large, start, number, text);
            }
        }
        if (field.unclosed && strict) hold(ProblemKind::unclosed_quote, start, number, field.text);
        // The last line of the file may have no line end.
        return {at == size ? Slow::last_line : Slow::field, at};
    };
    // End-of-file marks and blanks after the last line are no record.
    auto only_marks_left = [&] {
        return is_last_chunk && size - field_start <= 8 &&
               only_end_marks(data + field_start, data + size);
    };

    if (!only_marks_left()) {
        for (;;) {
            const std::size_t number = field_number + 1;
            std::size_t at;
            std::size_t length;
            double value;
            // A short date number is held exactly when it is whole; one in another format, and
            // a time in a format, are read by hand.
            if (short_fields && size - field_start >= 8 &&
                (!by_hand || (number != formatted_date && number != time_number)) &&
                read_short_field(data + field_start, separator, point, length, value) &&
                (!by_hand || number != date_number ||
                 value == static_cast<double>(static_cast<std::int64_t>(value)))) {
                at = field_start + length;
                store_field(value, number);
            } else {
                const SlowResult slow = slow_field(number, field_start);
                if (slow.what == Slow::incomplete) break;
                if (slow.what == Slow::end || slow.what == Slow::last_line) {
                    if (slow.what == Slow::last_line) end_line(size, number);
                    line_start = size;
                    break;
                }
                if (slow.what == Slow::blank_line) {
                    field_start = slow.at;
                    line_start = field_start;
                    if (only_marks_left()) {
                        line_start = size;
                        break;
                    }
                    continue;
                }
                at = slow.at;
            }
            field_number = number;
            const char c = data[at];
            field_start = at + 1;
            if (c == separator && c != cr) continue;
            end_line(at, field_number);
            field_number = 0;
            if (c == cr && at + 1 < size && data[at + 1] == lf) field_start = at + 2;
            line_start = field_start;
            if (only_marks_left()) {
                line_start = size;
                break;
            }
        }
    } else {
        line_start = size;
    }
    result.consumed = line_start;
    return result;
}

}  // namespace

DelimitedChunkResult convert_delimited_chunk_carefully(
    std::span<const char> chunk, bool starts_after_cr, bool is_last_chunk, char delimiter,
    const DelimitedLayout& layout, const CarefulFields& fields, PeriodKind kind,
    RecordBuffers& buffers, PriceFileWriter& output, ProblemSink& problems) {
    // Tick dates are 32-bit integers in the record, where a fraction is gone already.
    const bool by_hand = fields.time_number != 0 ||
                         (fields.date_number != 0 && fields.date_format != DateFormat::as_number) ||
                         (fields.date_number != 0 && kind == PeriodKind::tick);
    auto convert = [&](auto by_hand_choice, auto comma_choice) {
        return convert_carefully<decltype(by_hand_choice)::value, decltype(comma_choice)::value>(
            chunk, starts_after_cr, is_last_chunk, delimiter, layout, fields, kind, buffers, output,
            problems);
    };
    using yes = std::true_type;
    using no = std::false_type;
    if (fields.point == ',') return by_hand ? convert(yes{}, yes{}) : convert(no{}, yes{});
    return by_hand ? convert(yes{}, no{}) : convert(no{}, no{});
}

}  // namespace kvt::conversion
