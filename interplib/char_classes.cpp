// The tokenizer's character classes. Only the low byte of the argument counts, and only ASCII
// letters and digits are letters and digits: bytes 0x80 to 0xFF belong to no class.
#include "kvtlib1.h"

#include <string_view>

namespace {

constexpr unsigned char low_byte(uint16_t c) {
    return static_cast<unsigned char>(c & 0xFF);
}

constexpr bool is_letter(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

constexpr bool is_digit(unsigned char b) {
    return b >= '0' && b <= '9';
}

constexpr bool is_one_of(unsigned char b, std::string_view set) {
    return set.find(static_cast<char>(b)) != std::string_view::npos;
}

// NUL is listed explicitly: the set's texts end before it.
constexpr std::string_view kDelimiters{" ;,+-<>/*%^=()\t\r\0", 17};
constexpr std::string_view kOperators{"%*+-/^"};

}  // namespace

extern "C" int ISDELIM(uint16_t c) {
    return is_one_of(low_byte(c), kDelimiters) ? 1 : 0;
}

extern "C" int ISVARSTART(uint16_t c) {
    return is_letter(low_byte(c)) ? 1 : 0;
}

extern "C" int ISOPERATOR(uint16_t c) {
    return is_one_of(low_byte(c), kOperators) ? 1 : 0;
}

extern "C" int ISNUMBER(uint16_t c) {
    const unsigned char b = low_byte(c);
    return is_digit(b) || b == '.' ? 1 : 0;
}

extern "C" int ISWHITE(uint16_t c) {
    const unsigned char b = low_byte(c);
    return b == ' ' || b == '\t' ? 1 : 0;
}

extern "C" int ISVARCHAR(uint16_t c) {
    const unsigned char b = low_byte(c);
    return is_letter(b) || is_digit(b) || b == '_' || b == '.' ? 1 : 0;
}
