// Text as the family's names are compared: by ASCII letters only. DOS names, class names, atoms,
// profile keys and script words fold a-z to A-Z and leave every other byte as it is, whatever
// locale the terminal backend has set (the C library's toupper follows LC_CTYPE, which would
// fold bytes of a Latin-1 locale too).
#pragma once

#include <string>
#include <string_view>

namespace kvt::ascii {

constexpr char to_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = to_upper(c);
    return out;
}

// Equal but for the case of ASCII letters.
constexpr bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (to_upper(a[i]) != to_upper(b[i])) return false;
    return true;
}

constexpr bool istarts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && iequal(text.substr(0, prefix.size()), prefix);
}

// <0, 0 or >0 as `a` sorts before, with or after `b` with ASCII letters folded to upper case.
constexpr int icompare(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(to_upper(a[i]));
        const unsigned char y = static_cast<unsigned char>(to_upper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The text on one line: each line end (CR LF, LF or a lone CR) becomes the two characters "\n".
inline std::string escape_line_ends(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

}  // namespace kvt::ascii
