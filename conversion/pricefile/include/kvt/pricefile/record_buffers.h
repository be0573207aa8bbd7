// The record buffers that every conversion fills, one per record kind, and the rules by which a
// number is stored into a field.
//
// A program keeps one RecordBuffers for as long as it runs. Buffers are never cleared: a field
// that a record gets no value for keeps the value it last received, across records, files and
// runs. The daily reserved bytes are never written and stay zero.
#pragma once

#include <kvt/pricefile/record_layout.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

namespace kvt::conversion {

// A value that cannot be stored: beyond the range of a single, or, for a 32-bit integer field,
// a single of magnitude 2^63 or more. The program catches it around a conversion step, shows
// "Floating Point Error" and carries on; the rest of the chunk being converted is lost.
class FloatingPointError : public std::runtime_error {
  public:
    FloatingPointError() : std::runtime_error("Floating Point Error") {}
};

// Rounds a double to single precision (to nearest); throws when the result would not be finite.
inline float round_to_single(double value) {
    // 2^128 - 2^103: the smallest magnitude that rounds beyond the largest single.
    constexpr double overflow_threshold = 0x1.ffffffp127;
    if (std::fabs(value) >= overflow_threshold) throw FloatingPointError();
    return static_cast<float>(value);
}

// Truncates a single toward zero to 64 bits and keeps the low 32, so that values from 2^31 up to
// 2^63 in magnitude wrap around in two's complement.
inline std::int32_t truncate_to_int32(float single) {
    constexpr float limit = 0x1p63f;
    if (!(std::fabs(single) < limit)) throw FloatingPointError();
    auto wide = static_cast<std::int64_t>(single);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

// Stores a value into `field` of the record bytes at `record`, by the rules of store_value.
inline void store_into(unsigned char* record, const RecordField& field, double value) {
    const float single = round_to_single(value);
    if (field.is_int32) {
        const std::int32_t whole = truncate_to_int32(single);
        std::memcpy(record + field.offset, &whole, sizeof whole);
    } else {
        std::memcpy(record + field.offset, &single, sizeof single);
    }
}

class RecordBuffers {
  public:
    // Rounds `value` to single precision and stores it into the field that definition index
    // `field_index` names; 32-bit integer fields take the single truncated toward zero. An index
    // without a field stores nothing. Throws FloatingPointError for a value it cannot store.
    void store_value(PeriodKind kind, int field_index, double value);

    // Stores a single as it is (Computrac values arrive as singles). A 32-bit integer field
    // takes it truncated, as store_value would.
    void store_single(PeriodKind kind, int field_index, float single);

    // The buffer of a kind, as it is appended to a price file (empty for none).
    std::span<const unsigned char> record(PeriodKind kind) const;
    unsigned char* data(PeriodKind kind);

  private:
    std::array<unsigned char, daily_record_size> daily_{};
    std::array<unsigned char, minute_record_size> minute_{};
    std::array<unsigned char, tick_record_size> tick_{};
};

}  // namespace kvt::conversion
