// Computrac input: a directory file MASTER, and per item a name list Fn.DOP and a data file
// Fn.DAT of fixed records of 4-byte reals in the Microsoft Binary Format (MBF).
#pragma once

#include <kvt/conversion/conversion_definition.h>
#include <kvt/conversion/fixed_records.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/price_file_writer.h>
#include <kvt/pricefile/record_buffers.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::conversion {

constexpr std::size_t master_record_size = 53;
constexpr std::size_t max_name_list_size = 32000;

// "F" and a decimal digit: F12.DAT. The letter must be upper case, as the file selection
// dialog returns names.
bool is_computrac_item_name(std::string_view name);
// The decimal number after the first character (F12.DAT gives 12, GOLD.TXT gives 0).
int computrac_item_number(std::string_view name);
// The name up to its first "." (F12.DAT gives F12).
std::string_view computrac_item_base(std::string_view name);

// An MBF single (b0 b1 b2 b3: b3 the exponent, bit 7 of b2 the sign) as an IEEE single; exact.
// Inline: it is the whole work of a Computrac conversion.
inline float mbf_to_single(const unsigned char* bytes) {
    const unsigned exponent = bytes[3];
    if (exponent <= 2) return 0.0f;
    const std::uint32_t bits = (std::uint32_t{bytes[2] & 0x80u} << 24) | ((exponent - 2) << 23) |
                               (std::uint32_t{bytes[2] & 0x7Fu} << 16) |
                               (std::uint32_t{bytes[1]} << 8) | bytes[0];
    float single;
    std::memcpy(&single, &bits, sizeof single);
    return single;
}

// What the data manager reads of an item's MASTER record.
struct MasterEntry {
    char period_letter = 'D';   // "I" intraday, "D" daily, "W" weekly; others read as daily
    std::uint16_t minutes = 0;  // minutes per record of an intraday item
};

// The entry of a MASTER record when it describes `item_number` (compared with byte 0 as a signed
// 8-bit number, so items 128 and above are never found). A record shorter than 53 bytes (the
// last, cut by the end of the file) reads as zero where it is missing.
std::optional<MasterEntry> master_entry_for(std::span<const unsigned char> record, int item_number);
// Sets the period kind and multiplier of an item: intraday items are minute data of their
// minutes; daily items have multiplier 1, weekly 5, and other letters keep the multiplier.
void apply_master_entry(const MasterEntry& entry, ConversionDefinition& definition);

// Looks `item_number` up in the open MASTER file after its header record, applies the entry
// when found, and closes the file in either case. A part record at the end is an entry too.
bool read_master_entry(HFILE master, int item_number, ConversionDefinition& definition);

// Places the fields a name list names: line k of the list describes bytes 4k to 4k+3 of each
// data record; a line ends at a CR, an LF or a CR LF. Sets positions 0 to 18 of `positions` to 0
// first. Returns the number of lines, counting a last line without a line end when it holds a
// field entry, so no field is placed beyond the record.
std::size_t place_name_list_fields(std::span<const char> text, PeriodKind kind,
                                   Positions& positions);

enum class NameListResult { ok, too_long, invalid_record_length, no_known_field };
// Reads the open name list into the definition's positions and record length (4 bytes per
// line) and closes it. Refuses a list over 32,000 bytes, a record length of 0 or over 655, and a
// list that names none of the kind's fields.
NameListResult read_name_list(HFILE dop, ConversionDefinition& definition);

// The fields an item's name list placed, each 4 bytes wide, in definition order.
std::vector<FieldSpan> computrac_field_spans(const ConversionDefinition& definition,
                                             PeriodKind kind);

// Converts the whole data records of `chunk`: each placed field's MBF real stored unchanged as a
// single, then the record appended. Returns the number of records converted. Fields must lie
// inside the record (std::invalid_argument otherwise).
std::size_t convert_computrac_records(std::span<const char> chunk, std::size_t record_length,
                                      std::span<const FieldSpan> fields, PeriodKind kind,
                                      RecordBuffers& buffers, PriceFileWriter& output);

// The check made when a conversion is defined on a Computrac item: its name list and MASTER
// must be in the current directory. Shows "Computrac Conversion Defined" and marks the
// definition defined, or shows "Cannot Find DOP File". Returns whether both were found.
bool computrac_define_check(std::string_view first_name, ConversionDefinition& definition,
                            const std::function<void(int)>& show_message);

}  // namespace kvt::conversion
