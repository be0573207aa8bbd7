// The two scans the delimited readers share: where the next field ends, and the common short
// field read whole from one 8-byte load.
#pragma once

#include <kvt/conversion/ascii_number.h>

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvt::conversion {

namespace delimited_scan {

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

// The common field of a few digits with at most one decimal point (`point`, "." by the
// family's rule), read together with its end from the 8 bytes at `s`: true, with its length and
// its value (the one atof gives), when the field holds 1 to 7 such characters and a delimiter,
// CR or LF follows them within the 8 bytes; false, having set nothing, for every other text.
// The delimiter must be neither a digit nor the point.
[[gnu::always_inline]] inline bool read_short_field(const char* s, char delimiter, char point,
                                                    std::size_t& length, double& value) {
    using namespace detail;
    const std::uint64_t x = digit_values(load8(s));
    const std::uint64_t points_at =
        equal_lanes(x, digit_values(every_lane(static_cast<unsigned char>(point))));
    const std::uint64_t other = not_digit_lanes(x) & ~points_at;
    if (other == 0) return false;
    const unsigned n = first_marked_lane(other);  // at most 7
    const char after = s[n];
    if (after != delimiter && after != cr && after != lf) return false;
    const std::uint64_t points = points_at & first_lanes(n);
    if (several_marked(points)) return false;
    const unsigned digits = points ? n - 1 : n;
    if (digits == 0) return false;
    const unsigned whole = points ? first_marked_lane(points) : n;
    value = short_decimal(x, whole, digits);
    length = n;
    return true;
}

}  // namespace delimited_scan

}  // namespace kvt::conversion
