// Numbers in ASCII input, read the way the C library's atof and atol read them.
//
// atof: leading white space, an optional sign, decimal digits with an optional point and an
// optional exponent ("e" or "E", optional sign, digits); reading stops at the first character
// that cannot continue the number, and a text without a number gives 0. No hexadecimal, no
// "inf", no "nan". The result is the double nearest to the decimal value.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kvt::conversion {

struct ScannedNumber {
    double value;
    const char* end;  // one past the last character of the number; the start when there is none
};

namespace detail {

inline bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The white space atof skips. Delimited lines never hold CR or LF inside a field, and must not
// let the skip run across a line end, so they leave those two out.
template <bool with_line_ends>
inline bool is_leading_space(char c) {
    if constexpr (with_line_ends) {
        return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
    } else {
        return c == ' ' || c == '\t' || c == '\v' || c == '\f';
    }
}

inline constexpr std::array<double, 23> exact_powers_of_ten{
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The correctly rounded value of the decimal text [digits, end) (no sign, at least one digit).
double parse_decimal_slow(const char* digits, const char* end);

}  // namespace detail

namespace detail {

// Word tricks: 8 bytes of text read as one 64-bit word and worked on all at once, each byte a
// lane. A "mark" is bit 7 of a lane. The masks and shifts below take p[0] to be the low byte.
static_assert(std::endian::native == std::endian::little,
              "the word tricks of the number reader take the first byte of text as the low byte");

inline constexpr std::uint64_t lane_marks = 0x8080808080808080u;

// The byte `c` in every lane.
constexpr std::uint64_t every_lane(unsigned char c) {
    return 0x0101010101010101u * c;
}

inline std::uint64_t load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;  // p[0] in the low byte
}

// The lanes holding digits become their values 0..9; the others stay above 9.
constexpr std::uint64_t digit_values(std::uint64_t word) {
    return word ^ every_lane('0');
}

// The mark set on each lane of digit_values() that is not a digit: its value is 0x80 or more,
// or its low 7 bits reach 10.
constexpr std::uint64_t not_digit_lanes(std::uint64_t values) {
    return (((values & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | values) & lane_marks;
}

// The mark set on each lane that is not zero.
constexpr std::uint64_t nonzero_lanes(std::uint64_t x) {
    return (((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu) | x) & lane_marks;
}

// The mark set on each lane of `x` that equals the lanes of `pattern`.
constexpr std::uint64_t equal_lanes(std::uint64_t x, std::uint64_t pattern) {
    return ~nonzero_lanes(x ^ pattern) & lane_marks;
}

// Whether more than one lane is marked.
constexpr bool several_marked(std::uint64_t marks) {
    return (marks & (marks - 1)) != 0;
}

// The index of the first marked lane; `marks` must not be 0.
constexpr unsigned first_marked_lane(std::uint64_t marks) {
    return static_cast<unsigned>(__builtin_ctzll(marks)) >> 3;
}

// All the bits of the first `n` lanes (0 to 8).
constexpr std::uint64_t first_lanes(unsigned n) {
    return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
}

// The number formed by 8 lanes holding digit values 0..9, the first lane the most significant.
constexpr std::uint64_t eight_digits(std::uint64_t values) {
    values = (values * 2561) >> 8;
    values = ((values & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
    return ((values & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
}

// The number formed by the first `n` (1 to 8) lanes of digit values: they move to the top, so
// the lanes below them read as leading zeros.
constexpr std::uint64_t leading_digits(std::uint64_t values, unsigned n) {
    return eight_digits(values << (64 - 8 * n));
}

// The value of `digits` digit values (1 to 8) with a point in lane `whole` (`whole` == `digits`
// when there is none): the lanes above the point move down by one to close its gap.
inline double short_decimal(std::uint64_t values, unsigned whole, unsigned digits) {
    const std::uint64_t below = first_lanes(whole);
    const std::uint64_t packed = (values & below) | ((values >> 8) & ~below);
    double value = static_cast<double>(leading_digits(packed, digits));
    if (digits != whole) value /= exact_powers_of_ten[digits - whole];
    return value;
}

// The leading run of decimal digits in 8 bytes of text: how many (0 to 8) and their value.
struct DigitRun {
    unsigned count;
    std::uint32_t value;
};

inline DigitRun digit_run8(std::uint64_t word) {
    const std::uint64_t values = digit_values(word);
    const std::uint64_t not_digit = not_digit_lanes(values);
    const unsigned count = not_digit ? first_marked_lane(not_digit) : 8;
    if (count == 0) return {0, 0};
    return {count, static_cast<std::uint32_t>(leading_digits(values, count))};
}

inline constexpr std::array<std::uint64_t, 9> powers_of_ten_u64{
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Appends the digits at p to `mantissa`; returns where they end and counts them in `count`.
inline const char* read_digits(const char* p, const char* last, std::uint64_t& mantissa,
                               long& count) {
    while (last - p >= 8) {
        const DigitRun run = digit_run8(load8(p));
        if (run.count == 0) return p;
        mantissa = mantissa * powers_of_ten_u64[run.count] + run.value;
        count += run.count;
        p += run.count;
        if (run.count < 8) return p;
    }
    while (p != last && is_digit(*p)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++count;
        ++p;
    }
    return p;
}

}  // namespace detail

// Scans the number at the start of [first, last) by the atof rule.
template <bool with_line_ends = true>
inline ScannedNumber scan_ascii_number(const char* first, const char* last) {
    using detail::is_digit;
    const char* p = first;
    while (p != last && detail::is_leading_space<with_line_ends>(*p)) ++p;
    bool negative = false;
    if (p != last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const digits = p;
    std::uint64_t mantissa = 0;  // exact while there are at most 19 digits
    long digit_count = 0;
    p = detail::read_digits(p, last, mantissa, digit_count);
    long fraction_digits = 0;
    if (p != last && *p == '.') {
        p = detail::read_digits(p + 1, last, mantissa, fraction_digits);
        digit_count += fraction_digits;
    }
    if (digit_count == 0) return {0.0, first};

    long exponent = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negative_exponent = false;
        if (q != last && (*q == '+' || *q == '-')) {
            negative_exponent = *q == '-';
            ++q;
        }
        if (q != last && is_digit(*q)) {
            while (q != last && is_digit(*q)) {
                if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (negative_exponent) exponent = -exponent;
            p = q;
        }
    }

    // Clinger's fast path: an exact mantissa and an exact power of ten give the correctly
    // rounded result in one operation.
    const long power = exponent - fraction_digits;
    if (digit_count <= 19 && mantissa <= (std::uint64_t{1} << 53) && power >= -22 && power <= 22) {
        double value = static_cast<double>(mantissa);
        value = power < 0 ? value / detail::exact_powers_of_ten[static_cast<std::size_t>(-power)]
                          : value * detail::exact_powers_of_ten[static_cast<std::size_t>(power)];
        return {negative ? -value : value, p};
    }
    const double value = detail::parse_decimal_slow(digits, p);
    return {negative ? -value : value, p};
}

// atof for the shapes fields usually have, read without a branch per character: leading
// blanks, an optional sign, then at most 8 characters that are digits with at most one point,
// filling the field to its end. Needs 8 readable bytes from each place it looks at, up to
// `readable_end`. Returns false, having set nothing, for every other text.
[[gnu::always_inline]] inline bool read_plain_number(const char* s, const char* e,
                                                     const char* readable_end, double& out) {
    using namespace detail;
    if (readable_end - s < 8) return false;
    std::uint64_t w = load8(s);
    if ((w & 0xFF) == ' ') {
        const std::uint64_t nonblank = nonzero_lanes(w ^ every_lane(' '));
        if (!nonblank) return false;
        s += first_marked_lane(nonblank);
        if (readable_end - s < 8) return false;
        w = load8(s);
    }
    bool negative = false;
    if ((w & 0xFF) == '-' || (w & 0xFF) == '+') {
        negative = (w & 0xFF) == '-';
        ++s;
        if (readable_end - s < 8) return false;
        w = load8(s);
    }
    const std::ptrdiff_t length = e - s;
    if (length <= 0 || length > 8) return false;
    const unsigned n = static_cast<unsigned>(length);
    const std::uint64_t in_field = first_lanes(n);
    const std::uint64_t x = digit_values(w);
    const std::uint64_t not_digit = not_digit_lanes(x) & in_field;
    const std::uint64_t point = equal_lanes(x, digit_values(every_lane('.'))) & in_field;
    if ((not_digit & ~point) != 0 || several_marked(point)) return false;
    const unsigned whole = point ? first_marked_lane(point) : n;
    const unsigned digits = point ? n - 1 : n;
    if (digits == 0) return false;
    const double value = short_decimal(x, whole, digits);
    out = negative ? -value : value;
    return true;
}

// atof over the text [s, e), which lies inside readable memory ending at `readable_end`.
template <bool with_line_ends = true>
[[gnu::always_inline]] inline double read_number(const char* s, const char* e,
                                                 const char* readable_end) {
    double value;
    if (read_plain_number(s, e, readable_end, value)) return value;
    return scan_ascii_number<with_line_ends>(s, e).value;
}

// atof over a whole text.
inline double ascii_to_double(std::string_view text) {
    return scan_ascii_number(text.data(), text.data() + text.size()).value;
}

// atol as the date fields are read: leading blanks and tabs, an optional sign, decimal digits
// up to the first other character; 0 without digits. Values beyond 32 bits saturate.
std::int32_t ascii_to_long(std::string_view text);

}  // namespace kvt::conversion
