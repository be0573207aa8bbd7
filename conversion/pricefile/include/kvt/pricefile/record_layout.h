// The three record kinds of a price file and where each field sits in them.
//
// A price file is a plain run of records of one kind: no header, no separator, little-endian
// numbers. The definitions (positions of fields in the input) list fields in the order the
// position dialogs show them, which is not the record order; this header maps one to the other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kvt::conversion {

enum class PeriodKind { none, daily, minute, tick };

// "D", "M" or "T"; '\0' for none.
char kind_letter(PeriodKind kind);

// How many definition field indexes a conversion walks: 10 daily, 7 minute, 4 tick, 0 none.
int field_count_of_kind(PeriodKind kind);

// 40, 28 or 16 bytes; 0 for none.
std::size_t record_size(PeriodKind kind);

constexpr std::size_t daily_record_size = 40;
constexpr std::size_t minute_record_size = 28;
constexpr std::size_t tick_record_size = 16;
constexpr std::size_t largest_record_size = daily_record_size;

// One field of a record: its name as written in code and on the command line, its byte offset,
// and whether it is a 32-bit integer (tick date, time, volume) rather than a single.
struct RecordField {
    std::string_view name;
    std::uint8_t offset;
    bool is_int32;
};

// The fields of a record kind in record order (the daily reserved bytes are not a field).
std::span<const RecordField> record_fields(PeriodKind kind);

// The record field that definition field index `index` fills, if any (daily index 9 and any
// index at or beyond the kind's field count fill none).
std::optional<RecordField> definition_field(PeriodKind kind, int index);

// The definition field index of the record field called `name` for `kind`, if there is one.
std::optional<int> definition_index_of(PeriodKind kind, std::string_view name);

}  // namespace kvt::conversion
