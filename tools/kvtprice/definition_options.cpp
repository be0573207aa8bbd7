/*
 * Turns convert's option texts into one conversion definition, or throws UsageError at the first
 * text that does not fit. ascii_definition settles the format first, then the period, then the
 * options that belong to that format, and last the field mappings, because later steps read what
 * earlier ones stored: a field name is looked up for the period, a byte range is measured against
 * the record length. Nothing here opens a file or keeps state between calls, and parse_period also
 * serves the dump command.
 */
#include "definition_options.h"
#include "reading_options.h"

#include <kvt/conversion/delimited.h>
#include <kvt/conversion/fixed_records.h>

#include <charconv>
#include <set>
#include <string>

namespace kvtprice {

using kvt::conversion::ConversionDefinition;
using kvt::conversion::PeriodKind;

PeriodKind parse_period(std::string_view text) {
    if (text == "day") return PeriodKind::daily;
    if (text == "minute") return PeriodKind::minute;
    if (text == "tick") return PeriodKind::tick;
    throw UsageError("--period: " + std::string(text) + " is not one of day, minute, tick");
}

// from_chars takes no leading blank or plus sign, and for an unsigned value no minus either, so
// "+5" and " 5" fail. The end check refuses trailing text such as "12x", and a number too large
// for unsigned arrives as an error code, not as a wrapped value.
unsigned parse_number(std::string_view text, unsigned low, unsigned high, std::string_view what) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw UsageError(std::string(what) + ": " + std::string(text) + " is not a number from " +
                         std::to_string(low) + " to " + std::to_string(high));
    return value;
}

namespace {

std::string field_names(PeriodKind kind) {
    std::string names;
    for (const auto& field : kvt::conversion::record_fields(kind)) {
        if (!names.empty()) names += ", ";
        names += field.name;
    }
    return names;
}

// Two typed characters, a backslash and a t, stand for a tab; a real tab also passes as a single
// character. Empty text fails the size test, so text[0] below exists.
char parse_delimiter(std::string_view text) {
    if (text == "\\t") return '\t';
    if (text.size() != 1) throw UsageError("--delimiter: give one character (or \\t for a tab)");
    if (text[0] == '\r' || text[0] == '\n')
        throw UsageError("--delimiter: a line end cannot separate fields");
    return text[0];
}

}  // namespace

ConversionDefinition ascii_definition(const ConvertOptions& options) {
    const bool fixed = options.format == "fixed";
    if (!options.period) throw UsageError("--period is required for --format " + options.format);
    ConversionDefinition definition;
    definition.ascii_file_type = fixed ? kvt::conversion::AsciiFileType::fixed_records
                                       : kvt::conversion::AsciiFileType::delimited;
    definition.period_kind = parse_period(*options.period);
    definition.period_multiplier = 1;
    if (options.per) {
        if (definition.period_kind == PeriodKind::tick && *options.per != 1)
            throw UsageError("--per: tick data is always 1 per record");
        definition.period_multiplier = static_cast<std::uint16_t>(*options.per);
    }
    if (fixed) {
        if (!options.record_length)
            throw UsageError("--record-length is required for --format fixed");
        if (options.delimiter) throw UsageError("--delimiter applies to --format delimited only");
        definition.record_length = static_cast<std::uint16_t>(*options.record_length);
    } else {
        if (options.record_length)
            throw UsageError("--record-length applies to --format fixed only");
        if (options.delimiter) definition.delimiter = parse_delimiter(*options.delimiter);
        // The delimiter goes in as an argument, so it has to be settled by the line above; without
        // --delimiter the definition's own default is used.
        definition.reading = delimited_reading(options, definition.delimiter);
    }
    if (fixed) check_no_reading_options(options);
    // Without a field every record would be zeros.
    if (!fixed && options.fields.empty())
        throw UsageError("--format delimited needs at least one --field NAME=SPEC");

    std::set<std::string> named;
    for (const std::string& mapping : options.fields) {
        const auto equals = mapping.find('=');
        if (equals == std::string::npos)
            throw UsageError("--field " + mapping + ": write NAME=SPEC");
        const std::string name = mapping.substr(0, equals);
        const std::string_view value = std::string_view(mapping).substr(equals + 1);
        auto index = kvt::conversion::definition_index_of(definition.period_kind, name);
        if (!index)
            throw UsageError("--field " + mapping + ": unknown field name " + name + " (" +
                             *options.period + " fields: " + field_names(definition.period_kind) +
                             ")");
        // insert reports false for a name already in the set; without this a second mapping would
        // silently overwrite the first.
        if (!named.insert(name).second)
            throw UsageError("--field " + mapping + ": " + name + " is named twice");
        const auto j = static_cast<std::size_t>(*index);
        if (!fixed) {
            // A SPEC that starts with a digit is a field number; anything else names a column.
            const bool by_number = !value.empty() && value[0] >= '0' && value[0] <= '9';
            if (by_number) {
                definition.positions[j] =
                    static_cast<std::uint16_t>(parse_number(value, 1, 65535, "--field " + mapping));
                continue;
            }
            // A column named by its header text.
            if (value.empty()) throw UsageError("--field " + mapping + ": give a number or a name");
            // reading is assigned only in the delimited branch above, and this code runs only for
            // that format.
            if (definition.reading->header == kvt::conversion::HeaderLine::none)
                throw UsageError("--field " + mapping +
                                 ": a column is named by the header line, and --header none "
                                 "says there is none");
            definition.reading->column_names[j] = std::string(value);
            continue;
        }
        const auto dash = value.find('-');
        if (dash == std::string_view::npos)
            throw UsageError("--field " + mapping + ": write FIRST-LAST");
        const unsigned length = definition.record_length;
        const unsigned first = parse_number(value.substr(0, dash), 1, 65535, "--field " + mapping);
        const unsigned last = parse_number(value.substr(dash + 1), 1, 65535, "--field " + mapping);
        // first > last is tested before the width, so the unsigned subtraction cannot wrap. Both
        // ends count: 5-8 is 8 - 5 + 1 = 4 bytes, and in a 6-byte record it fails because 8 > 6.
        if (first > last || last > length || last - first + 1 > kvt::conversion::max_field_width)
            throw UsageError("--field " + mapping + ": bytes " + std::to_string(first) + " to " +
                             std::to_string(last) + " are not a field of a " +
                             std::to_string(length) + "-byte record (at most 255 bytes wide)");
        // Fixed records keep two positions per field, first and last byte counted from 1, where
        // delimited ones keep a single column number: field index 3 fills entries 6 and 7.
        definition.positions[2 * j] = static_cast<std::uint16_t>(first);
        definition.positions[2 * j + 1] = static_cast<std::uint16_t>(last);
    }
    // Set only once every mapping has passed; any throw above leaves the caller with no
    // definition.
    definition.defined = true;
    return definition;
}

}  // namespace kvtprice
