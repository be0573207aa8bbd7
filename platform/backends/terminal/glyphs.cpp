/*
 * Finds the letter that draws a Unicode character in a terminal's alternate character set, for
 * line drawing, shades, arrows and a few symbols. A constant table sorted by code point is
 * searched by halves, and a character without an entry yields nothing, leaving the fallback to the
 * caller.
 */
#include <kvt/terminal/glyphs.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace kvt::terminal {

namespace {

// Sorted by code point. Double and heavy lines share the single-line letters: the alternate
// set has only one weight.
constexpr std::pair<char32_t, char> kLineDrawing[] = {
    {U'\u00A3', '}'}, {U'\u00B0', 'f'}, {U'\u00B1', 'g'}, {U'\u00B7', '~'}, {U'\u03C0', '{'},
    {U'\u2022', '~'}, {U'\u2260', '|'}, {U'\u2264', 'y'}, {U'\u2265', 'z'}, {U'\u2500', 'q'},
    {U'\u2501', 'q'}, {U'\u2502', 'x'}, {U'\u2503', 'x'}, {U'\u250C', 'l'}, {U'\u250F', 'l'},
    {U'\u2510', 'k'}, {U'\u2513', 'k'}, {U'\u2514', 'm'}, {U'\u2517', 'm'}, {U'\u2518', 'j'},
    {U'\u251B', 'j'}, {U'\u251C', 't'}, {U'\u2523', 't'}, {U'\u2524', 'u'}, {U'\u252B', 'u'},
    {U'\u252C', 'w'}, {U'\u2533', 'w'}, {U'\u2534', 'v'}, {U'\u253B', 'v'}, {U'\u253C', 'n'},
    {U'\u254B', 'n'}, {U'\u2550', 'q'}, {U'\u2551', 'x'}, {U'\u2552', 'l'}, {U'\u2553', 'l'},
    {U'\u2554', 'l'}, {U'\u2555', 'k'}, {U'\u2556', 'k'}, {U'\u2557', 'k'}, {U'\u2558', 'm'},
    {U'\u2559', 'm'}, {U'\u255A', 'm'}, {U'\u255B', 'j'}, {U'\u255C', 'j'}, {U'\u255D', 'j'},
    {U'\u255E', 't'}, {U'\u255F', 't'}, {U'\u2560', 't'}, {U'\u2561', 'u'}, {U'\u2562', 'u'},
    {U'\u2563', 'u'}, {U'\u2564', 'w'}, {U'\u2565', 'w'}, {U'\u2566', 'w'}, {U'\u2567', 'v'},
    {U'\u2568', 'v'}, {U'\u2569', 'v'}, {U'\u256A', 'n'}, {U'\u256B', 'n'}, {U'\u256C', 'n'},
    {U'\u256D', 'l'}, {U'\u256E', 'k'}, {U'\u256F', 'j'}, {U'\u2570', 'm'}, {U'\u2588', '0'},
    {U'\u2591', 'a'}, {U'\u2592', 'a'}, {U'\u2593', 'a'}, {U'\u25B2', '-'}, {U'\u25B6', '+'},
    {U'\u25BA', '+'}, {U'\u25BC', '.'}, {U'\u25C0', ','}, {U'\u25C4', ','}, {U'\u25C6', '`'},
};
// The binary search below relies on this order; an entry added in the wrong place stops the build
// instead of making lookups miss.
static_assert(std::is_sorted(std::begin(kLineDrawing), std::end(kLineDrawing),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));

}  // namespace

// U+2501 finds its own entry and gives 'q'. U+2504 has none: the search stops at U+250C, the next
// larger code point, and the comparison turns that into nothing.
std::optional<char> line_drawing_letter(char32_t ch) {
    const auto* end = std::end(kLineDrawing);
    const auto* it =
        std::lower_bound(std::begin(kLineDrawing), end, ch,
                         [](const auto& entry, char32_t c) { return entry.first < c; });
    // The end test comes first, because a code point above the last entry leaves nothing to read.
    if (it != end && it->first == ch) return it->second;
    return std::nullopt;
}

}  // namespace kvt::terminal
