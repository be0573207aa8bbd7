// Numbers in ASCII input, read the way the C library's atof and atol read them.
//
// atof: leading white space, an optional sign, decimal digits with an optional point and an
// optional exponent ("e" or "E", optional sign, digits); reading stops at the first character
// that cannot continue the number, and a text without a number gives 0. No hexadecimal, no
// "inf", no "nan". The result is the double nearest to the decimal value.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kvt::conversion {

struct ScannedNumber {
    double value;
    const char* end;  // one past the last character of the number; the start when there is none
};

namespace detail {

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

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
    while (p != last && is_digit(*p)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    long digit_count = p - digits;
    long fraction_digits = 0;
    if (p != last && *p == '.') {
        const char* const fraction = ++p;
        while (p != last && is_digit(*p)) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        fraction_digits = p - fraction;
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

// atof over a whole text.
inline double ascii_to_double(std::string_view text) {
    return scan_ascii_number(text.data(), text.data() + text.size()).value;
}

// atol as the date fields are read: leading blanks and tabs, an optional sign, decimal digits
// up to the first other character; 0 without digits. Values beyond 32 bits saturate.
std::int32_t ascii_to_long(std::string_view text);

}  // namespace kvt::conversion
