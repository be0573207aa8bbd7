#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/delimited.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';

// Where the first delimiter, CR or LF at or after `from` lies; `size` when there is none. Fields
// are short, so the first block of 16 bytes nearly always holds the answer.
inline std::size_t next_separator(const char* data, std::size_t from, std::size_t size,
                                  char delimiter) {
#if defined(__SSE2__)
    const __m128i want_delimiter = _mm_set1_epi8(delimiter);
    const __m128i want_cr = _mm_set1_epi8(cr);
    const __m128i want_lf = _mm_set1_epi8(lf);
    for (; size - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i hits = _mm_or_si128(
            _mm_cmpeq_epi8(bytes, want_delimiter),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, want_cr), _mm_cmpeq_epi8(bytes, want_lf)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask) return from + static_cast<unsigned>(__builtin_ctz(mask));
    }
#endif
    for (; from < size; ++from) {
        const char c = data[from];
        if (c == delimiter || c == cr || c == lf) return from;
    }
    return size;
}

// The common field of a few digits with at most one point, read together with its end from the
// 8 bytes at `s`: true, with its length and its value (the one atof gives), when the field holds
// 1 to 7 such characters and a delimiter, CR or LF follows them within the 8 bytes; false,
// having set nothing, for every other text. The delimiter must be neither a digit nor a point.
[[gnu::always_inline]] inline bool read_short_field(const char* s, char delimiter,
                                                    std::size_t& length, double& value) {
    using namespace detail;
    const std::uint64_t x = load8(s) ^ 0x3030303030303030u;  // digits become 0..9
    const std::uint64_t not_digit =
        (((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | x) & 0x8080808080808080u;
    const std::uint64_t point = ~nonzero_bytes(x ^ 0x1E1E1E1E1E1E1E1Eu) & 0x8080808080808080u;
    const std::uint64_t other = not_digit & ~point;
    if (other == 0) return false;
    const unsigned n = static_cast<unsigned>(__builtin_ctzll(other)) >> 3;  // at most 7
    const char after = s[n];
    if (after != delimiter && after != cr && after != lf) return false;
    const std::uint64_t points = point & ((std::uint64_t{1} << (8 * n)) - 1);
    if ((points & (points - 1)) != 0) return false;
    const unsigned digits = points ? n - 1 : n;
    if (digits == 0) return false;
    const unsigned whole = points ? static_cast<unsigned>(__builtin_ctzll(points)) >> 3 : n;
    // Close the gap of the point: the bytes above it move down by one.
    const std::uint64_t below = (std::uint64_t{1} << (8 * whole)) - 1;
    const std::uint64_t packed = (x & below) | ((x >> 8) & ~below);
    value = static_cast<double>(eight_digits(packed << (64 - 8 * digits)));
    if (digits != whole) value /= exact_powers_of_ten[digits - whole];
    length = n;
    return true;
}

}  // namespace

DelimitedChunkResult convert_delimited_chunk(std::span<const char> chunk, bool starts_after_cr,
                                             bool is_last_chunk, char delimiter,
                                             const DelimitedLayout& layout, PeriodKind kind,
                                             RecordBuffers& buffers, PriceFileWriter& output) {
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
            read_short_field(data + field_start, separator, length, value)) {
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
