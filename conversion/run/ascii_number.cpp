#include <kvt/conversion/ascii_number.h>

#include <fast_float/fast_float.h>

#include <limits>

namespace kvt::conversion {

double detail::parse_decimal_slow(const char* digits, const char* end) {
    double value = 0.0;
    // The text has been checked to be digits, an optional point and an optional exponent, which
    // fast_float reads in full and rounds correctly, to infinity when it is too large.
    auto result = fast_float::from_chars(digits, end, value);
    if (result.ptr != end) return 0.0;
    return value;
}

std::int32_t ascii_to_long(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t ceiling = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && detail::is_digit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > ceiling) value = ceiling;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace kvt::conversion
