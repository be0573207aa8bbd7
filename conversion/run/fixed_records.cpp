/*
 * Turns fixed-width text records into price file records. A definition holds 1-based, inclusive
 * column pairs; check_fixed_definition tests them, fixed_field_spans makes them 0-based offsets
 * and widths, and convert_fixed_records reads a number at each span. The check belongs before the
 * spans are built, since their arithmetic tests only for a last column of 0.
 */
#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/fixed_records.h>
#include <kvt/conversion/messages.h>

#include <stdexcept>

namespace kvt::conversion {

std::vector<FieldSpan> fixed_field_spans(const ConversionDefinition& definition, PeriodKind kind) {
    std::vector<FieldSpan> spans;
    for (int j = 0; j < field_count_of_kind(kind); ++j) {
        const unsigned first = definition.positions[2 * j];
        const unsigned last = definition.positions[2 * j + 1];
        auto field = definition_field(kind, j);
        // The daily index 9 has no field: whatever its positions say, nothing is read for it.
        if (last == 0 || !field) continue;
        // Columns 5 to 12 become offset 4 and width 8.
        spans.push_back({*field, static_cast<std::uint16_t>(first - 1),
                         static_cast<std::uint16_t>(last - first + 1)});
    }
    return spans;
}

std::optional<int> check_fixed_definition(const ConversionDefinition& definition) {
    const unsigned length = definition.record_length;
    if (length == 0 || length > max_record_length) return message::invalid_record_length;
    for (int j = 0; j < field_count_of_kind(definition.period_kind); ++j) {
        const unsigned first = definition.positions[2 * j];
        const unsigned last = definition.positions[2 * j + 1];
        if (last == 0 || !definition_field(definition.period_kind, j)) continue;
        // The order matters: the subtraction is unsigned and would wrap if first were above last.
        if (first == 0 || first > last || last > length || last - first + 1 > max_field_width)
            return message::field_outside_record;
    }
    return std::nullopt;
}

std::size_t convert_fixed_records(std::span<const char> chunk, std::size_t record_length,
                                  std::span<const FieldSpan> fields, PeriodKind kind,
                                  RecordBuffers& buffers, PriceFileWriter& output) {
    if (record_length == 0) return 0;
    // Tested once before the loop, so nothing has been appended when this throws.
    for (const FieldSpan& f : fields)
        if (std::size_t{f.offset} + f.width > record_length)
            throw std::invalid_argument("field beyond the record");
    // A part record at the end is left unread: 250 bytes at length 100 give 2 records.
    const std::size_t records = chunk.size() / record_length;
    unsigned char* record_buffer = buffers.data(kind);
    const auto record_bytes = buffers.record(kind);
    const char* record = chunk.data();
    const char* const readable_end = chunk.data() + chunk.size();
    for (std::size_t r = 0; r < records; ++r, record += record_length) {
        for (const FieldSpan& f : fields) {
            const char* text = record + f.offset;
            // The readable limit is the chunk's end, not the field's, so a narrow field can still
            // be read by an 8-byte load; near the end of the chunk read_number falls back to the
            // character scan.
            store_into(record_buffer, f.field, read_number(text, text + f.width, readable_end));
        }
        output.append(record_bytes.data(), record_bytes.size());
    }
    return records;
}

}  // namespace kvt::conversion
