#include "delimited_scan.h"

#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/delimited.h>

#include <algorithm>
#include <cstring>

namespace kvt::conversion {

DelimitedLayout::DelimitedLayout(const ConversionDefinition& definition, PeriodKind kind) {
    std::size_t highest = 0;
    for (int j = 0; j < field_count_of_kind(kind); ++j)
        if (definition_field(kind, j))
            highest = std::max<std::size_t>(highest, definition.positions[j]);
    first_.assign(highest + 2, 0);
    for (std::size_t number = 1; number <= highest; ++number) {
        first_[number] = static_cast<std::uint16_t>(slots_.size());
        for (int j = 0; j < field_count_of_kind(kind); ++j) {
            auto field = definition_field(kind, j);
            if (field && definition.positions[j] == number)
                slots_.push_back({field->offset, field->is_int32});
        }
    }
    first_[highest + 1] = static_cast<std::uint16_t>(slots_.size());
    if (highest == 0) first_.clear();
}

DelimitedChunkResult convert_delimited_chunk(std::span<const char> chunk, bool starts_after_cr,
                                             bool is_last_chunk, char delimiter,
                                             const DelimitedLayout& layout, PeriodKind kind,
                                             RecordBuffers& buffers, PriceFileWriter& output) {
    using namespace delimited_scan;
    // An LF always ends a line, so as a delimiter it is no delimiter at all; a CR delimiter
    // ends lines anyway.
    const char separator = delimiter == lf ? cr : delimiter;
    const char* const data = chunk.data();
    const char* const end = data + chunk.size();
    unsigned char* const record = buffers.data(kind);
    const auto record_bytes = buffers.record(kind);
    DelimitedChunkResult result;

    const DelimitedLayout::Slot* const slots = layout.slots();
    const std::uint16_t* const first = layout.first_slots();
    const std::size_t numbered = layout.numbered_fields();

    // Stores the value of field `number` into the record fields it fills. Every field is
    // rounded, so that a value no single can hold stops the run whether a field takes it or not.
    auto store_field = [&](double value, std::size_t number) __attribute__((always_inline)) {
        const float single = round_to_single(value);
        if (number > numbered) return;
        for (std::uint16_t i = first[number], last = first[number + 1]; i != last; ++i) {
            if (slots[i].is_int32) {
                const std::int32_t whole = truncate_to_int32(single);
                std::memcpy(record + slots[i].offset, &whole, sizeof whole);
            } else {
                std::memcpy(record + slots[i].offset, &single, sizeof single);
            }
        }
    };
    // Converts the field [start, stop) of the line as field `number`.
    auto end_field = [&](std::size_t start, std::size_t stop, std::size_t number)
        __attribute__((always_inline)) {
        stop = std::min(stop, start + max_field_text);
        store_field(read_number<false>(data + start, data + stop, end), number);
    };
    auto append_record = [&] {
        output.append(record_bytes.data(), record_bytes.size());
        ++result.records;
    };

    const std::size_t size = chunk.size();
    std::size_t line_start = 0;
    // The rest of a CR LF pair cut by the chunk boundary.
    if (starts_after_cr && size != 0 && data[0] == lf) line_start = 1;
    std::size_t field_start = line_start;
    std::size_t field_number = 0;

    const bool short_fields = !detail::is_digit(separator) && separator != '.';
    for (;;) {
        std::size_t at;
        std::size_t length;
        double value;
        if (short_fields && size - field_start >= 8 &&
            read_short_field(data + field_start, separator, '.', length, value)) {
            at = field_start + length;
            store_field(value, ++field_number);
        } else {
            at = next_separator(data, field_start, size, separator);
            if (at == size) break;
            end_field(field_start, at, ++field_number);
        }
        const char c = data[at];
        field_start = at + 1;
        if (c == separator && c != cr) continue;
        append_record();
        field_number = 0;
        // The LF of a CR LF pair belongs to the line end.
        if (c == cr && at + 1 < size && data[at + 1] == lf) field_start = at + 2;
        line_start = field_start;
    }

    result.consumed = line_start;
    // A last line without a line end counts when it holds more than 2 characters: a stray
    // end-of-file mark or two is not a record.
    if (is_last_chunk && size - line_start > 2) {
        end_field(field_start, size, ++field_number);
        append_record();
    }
    return result;
}

}  // namespace kvt::conversion
