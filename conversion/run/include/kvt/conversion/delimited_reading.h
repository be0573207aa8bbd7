// Delimited text as people export it: a header line, fields in double quotes, a byte-order mark,
// a decimal comma, dates and times written in the common ways, and a report of every field that
// cannot be read instead of a silent zero.
//
// The family's rule (delimited.h) stays as it is for the data manager; a definition that carries
// a DelimitedReading is read by these rules instead, into the same records.
#pragma once

#include <kvt/conversion/delimited.h>
#include <kvt/conversion/delimited_options.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::conversion {

enum class ProblemKind {
    header_skipped,   // not a fault: the first line was taken as a header (text: the line)
    not_a_number,     // a mapped field that is not a number
    empty_field,      // a mapped field with nothing in it
    bad_date,         // a date that does not read in the date format
    inexact_date,     // a date number that a single cannot hold exactly
    bad_time,         // a time that does not read in the time format
    too_large,        // a value beyond what the record field can hold
    missing_field,    // the line ends before a mapped field (field_number: the fields it has)
    unclosed_quote,   // a quoted field without its closing quote
    no_such_column,   // a column name the header does not hold (text: the name)
    header_too_long,  // no line end within the first 10,000 bytes
};

// A problem with the input, at a byte offset of the file (of the chunk, as the chunk readers
// report it): the start of the field or line it concerns, or the line end for missing_field.
struct InputProblem {
    ProblemKind kind = ProblemKind::not_a_number;
    std::uint64_t offset = 0;
    std::size_t field_number = 0;  // from 1; 0 when the problem is not one field's
    std::string text;              // the field's text (at most max_field_text characters)
};

class ProblemSink {
  public:
    virtual void report(const InputProblem& problem) = 0;

  protected:
    ~ProblemSink() = default;
};

// A date or time text read in its format: the family's number, or the problem that stops it.
struct ReadValue {
    std::optional<double> value;
    ProblemKind problem = ProblemKind::bad_date;
};
ReadValue read_date(std::string_view text, DateFormat format);
ReadValue read_time(std::string_view text, TimeFormat format);
// The whole text, blanks around it aside, as a number with `point` as its decimal point.
std::optional<double> read_whole_number(std::string_view text, char point);

// What the careful reader needs to know of one file's definition.
struct CarefulFields {
    CarefulFields(const ConversionDefinition& definition, PeriodKind kind,
                  const DelimitedReading& reading);

    std::size_t date_number = 0;  // the field number of the date; 0 when it is not read
    std::size_t time_number = 0;  // the field number of the time; 0 when no format reads it
    DateFormat date_format;
    TimeFormat time_format;
    char point;
    bool strict;
};

// Where the records of a file start, and the field numbers its header gave to column names.
struct DelimitedFileStart {
    std::size_t data_start = 0;  // bytes before the first record: a byte-order mark, a header
    std::optional<Positions> positions;  // set when column names were looked up
    bool ok = true;  // false: the file cannot be read by this definition (a problem says why)
};

// Looks at the first chunk of a file (`whole_file`: it is all of the file).
DelimitedFileStart begin_delimited_file(std::span<const char> first_chunk, bool whole_file,
                                        char delimiter, const DelimitedReading& reading,
                                        const ConversionDefinition& definition, PeriodKind kind,
                                        ProblemSink& problems);

// convert_delimited_chunk by these rules: a field in double quotes ("" for a quote) may hold
// the delimiter and line ends; blank lines are no records; a final line of end-of-file marks
// and blanks is none; only mapped fields are read. Every field that cannot be read is reported
// once its line is complete; with `strict` a value too large for its field is reported instead
// of thrown.
DelimitedChunkResult convert_delimited_chunk_carefully(
    std::span<const char> chunk, bool starts_after_cr, bool is_last_chunk, char delimiter,
    const DelimitedLayout& layout, const CarefulFields& fields, PeriodKind kind,
    RecordBuffers& buffers, PriceFileWriter& output, ProblemSink& problems);

}  // namespace kvt::conversion
