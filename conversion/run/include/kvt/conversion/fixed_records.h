// Fixed-record ASCII input: every record the same length, every value at the same byte
// positions of each record. Line ends are just bytes inside the record length.
#pragma once

#include <kvt/conversion/conversion_definition.h>
#include <kvt/pricefile/price_file_writer.h>
#include <kvt/pricefile/record_buffers.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace kvt::conversion {

// A record field and where its text sits in each input record.
struct FieldSpan {
    RecordField field;
    std::uint16_t offset;  // from 0
    std::uint16_t width;
};

// The fields a fixed-record definition converts, in definition order.
std::vector<FieldSpan> fixed_field_spans(const ConversionDefinition& definition, PeriodKind kind);

// Why a fixed-record definition cannot be run: message::invalid_record_length (0 or above
// 655), message::field_outside_record (first 0, first after last, last beyond the record, or
// wider than 255 bytes); nothing when it can.
std::optional<int> check_fixed_definition(const ConversionDefinition& definition);

// Converts the whole records of `chunk` (a trailing part record is left alone), appending one
// price record per input record. Returns the number of records converted. Throws
// FloatingPointError for a value that cannot be stored; the records before it are appended.
// Every field must lie inside the record (std::invalid_argument otherwise).
std::size_t convert_fixed_records(std::span<const char> chunk, std::size_t record_length,
                                  std::span<const FieldSpan> fields, PeriodKind kind,
                                  RecordBuffers& buffers, PriceFileWriter& output);

}  // namespace kvt::conversion
