/*
 * Builds a price file's name from the name of its input and reads the kind back out of such a
 * name. The base is brought to exactly eight bytes, so after the dot the kind letter lands at
 * index 9, where kind_from_name looks for it. period_code does not limit its characters, so
 * is_usable_output_name has to be asked separately whether the result can be used.
 */
#include <kvt/pricefile/file_naming.h>

#include <cstring>

namespace kvt::conversion {

namespace {

char code_char(unsigned value) {
    // Characters wrap at eight bits, as a character code does.
    return static_cast<char>(static_cast<unsigned char>('A' + value));
}

bool forbidden_in_name(unsigned char c) {
    return c < 0x20 || c == 0x7F || (c != 0 && std::strchr("\\/:*?\"<>|", c) != nullptr);
}

}  // namespace

std::string period_code(std::uint16_t period, char kind_letter) {
    const unsigned n = period;
    std::string code(2, '0');
    if (n < 100) {
        code[0] = static_cast<char>('0' + n / 10);
        code[1] = static_cast<char>('0' + n % 10);
    } else if (kind_letter == 'M' && n % 60 == 0) {
        code[0] = 'Z';
        // Smaller values were taken above, so 60 minutes stays "60" and the first whole-hour code
        // is 120, "ZC".
        code[1] = code_char(n / 60);
    } else {
        // 130 gives 5 and 5, so "FF".
        code[0] = code_char(n / 25);
        code[1] = code_char(n % 25);
    }
    return code;
}

std::string_view bare_name(std::string_view name) {
    auto cut = name.find_last_of("\\/:");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// Where to cut `base` to at most `limit` bytes without splitting a UTF-8 character: a cut that
// falls inside a well-formed multi-byte sequence moves back to the sequence's first byte.
// Bytes that are not UTF-8 (a Windows code page) are cut where the limit falls.
std::size_t character_cut(std::string_view base, std::size_t limit) {
    if (base.size() <= limit) return base.size();
    auto continuation = [&](std::size_t i) {
        return (static_cast<unsigned char>(base[i]) & 0xC0) == 0x80;
    };
    // Backs up at most three bytes, since a UTF-8 character has at most four.
    std::size_t lead = limit;
    while (lead > 0 && limit - lead < 3 && continuation(lead)) --lead;
    const unsigned char first = static_cast<unsigned char>(base[lead]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // The cut stays at the limit if a character starts there, or if the one found before it is a
    // single byte or ends in time.
    if (lead == limit || length == 1 || lead + length <= limit) return limit;
    // Moves the cut only for a complete sequence. In "abcdefgé" with limit 8, lead is 7 and the
    // length 2, so the result is 7.
    for (std::size_t i = lead + 1; i < lead + length; ++i)
        if (i >= base.size() || !continuation(i)) return limit;
    return lead;
}

std::string output_file_name(std::string_view input_name, PeriodKind kind, std::uint16_t period) {
    std::string_view name = bare_name(input_name);
    name = name.substr(0, name.find('.'));
    std::string out(name.substr(0, character_cut(name, 8)));
    out.resize(8, '_');
    out += '.';
    out += kind_letter(kind);
    out += period_code(period, kind_letter(kind));
    return out;
}

bool is_usable_output_name(std::string_view name) {
    for (unsigned char c : name)
        if (forbidden_in_name(c)) return false;
    // Without this check the subtraction below would wrap around and substr would throw.
    if (name.size() < 2) return false;
    for (unsigned char c : name.substr(name.size() - 2))
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

PeriodKind kind_from_name(std::string_view name) {
    name = bare_name(name);
    if (name.size() < 10) return PeriodKind::none;
    switch (name[9]) {
        case 'T':
        case 't':
            return PeriodKind::tick;
        case 'M':
        case 'm':
            return PeriodKind::minute;
        case 'D':
        case 'd':
            return PeriodKind::daily;
        default:
            return PeriodKind::none;
    }
}

std::size_t record_size_from_name(std::string_view name) {
    return record_size(kind_from_name(name));
}

}  // namespace kvt::conversion
