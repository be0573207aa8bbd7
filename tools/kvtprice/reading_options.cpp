/*
 * Declares convert's options for delimited input with CLI11 and turns the parsed strings into the
 * settings the conversion library takes. The parser fills ConvertOptions first; delimited_reading
 * then maps it to enum values and refuses combinations that cannot work, while
 * check_no_reading_options refuses the same options when the format is another one. Both refusals
 * are thrown as UsageError.
 */
#include "reading_options.h"

namespace kvtprice {

namespace conv = kvt::conversion;

// CLI11 keeps references to the members given here and writes them while parsing, so options must
// outlive the parse.
void add_reading_options(CLI::App& convert, ConvertOptions& options) {
    convert
        .add_option("--header", options.header,
                    "Delimited: auto (a first line whose date does not read is skipped), skip, "
                    "none")
        ->check(CLI::IsMember({"auto", "skip", "none"}));
    convert
        .add_option("--date-format", options.date_format,
                    "Delimited: yymmdd, yyyymmdd, iso, mdy, dmy (default: the date number as "
                    "it stands)")
        ->check(CLI::IsMember({"yymmdd", "yyyymmdd", "iso", "mdy", "dmy"}));
    convert
        .add_option("--time-format", options.time_format,
                    "Delimited: hhmm, hh:mm, hh:mm:ss (default: the time number as it stands)")
        ->check(CLI::IsMember({"hhmm", "hh:mm", "hh:mm:ss"}));
    convert.add_option("--decimal", options.decimal, "Delimited: the decimal point, . or ,")
        ->check(CLI::IsMember({".", ","}));
    convert.add_flag("--lenient", options.lenient,
                     "Delimited: fields that do not read take the family's value (0), unreported");
    convert.add_option("--output", options.output,
                       "The price file of the one input (needed with -, standard input)");
}

conv::DelimitedReading delimited_reading(const ConvertOptions& options, char delimiter) {
    conv::DelimitedReading reading;
    // The value auto matches neither test and leaves the header setting as DelimitedReading
    // initialises it.
    if (options.header == "skip") reading.header = conv::HeaderLine::skip;
    if (options.header == "none") reading.header = conv::HeaderLine::none;
    if (options.date_format) {
        const std::string& f = *options.date_format;
        // The last arm takes whatever is left, which is dmy because of the IsMember check above. A
        // format added to that check needs its own arm here, or it would be read as dmy.
        reading.date_format = f == "yymmdd"     ? conv::DateFormat::yymmdd
                              : f == "yyyymmdd" ? conv::DateFormat::yyyymmdd
                              : f == "iso"      ? conv::DateFormat::iso
                              : f == "mdy"      ? conv::DateFormat::mdy
                                                : conv::DateFormat::dmy;
    }
    if (options.time_format) {
        const std::string& f = *options.time_format;
        reading.time_format = f == "hhmm"    ? conv::TimeFormat::hhmm
                              : f == "hh:mm" ? conv::TimeFormat::hh_mm
                                             : conv::TimeFormat::hh_mm_ss;
    }
    // The check admits only one-character strings, so the first character is the whole value.
    if (options.decimal) reading.decimal_point = (*options.decimal)[0];
    // Tested after the option is applied, so a default decimal point is compared with the
    // delimiter as well. With --decimal , and a comma delimiter, 1,5 could be one number or two
    // fields.
    if (reading.decimal_point == delimiter)
        throw UsageError("--decimal " + std::string(1, delimiter) +
                         " is the delimiter too; give another --delimiter (; is usual)");
    if (delimiter == '"') throw UsageError("--delimiter: a quote cannot separate fields");
    reading.strict = !options.lenient;
    return reading;
}

void check_no_reading_options(const ConvertOptions& options) {
    // Header has a default instead of being optional, so an explicit --header auto counts as not
    // given and passes.
    if (options.header != "auto" || options.date_format || options.time_format || options.decimal ||
        options.lenient)
        throw UsageError(
            "--header, --date-format, --time-format, --decimal and --lenient apply to --format "
            "delimited only");
}

}  // namespace kvtprice
