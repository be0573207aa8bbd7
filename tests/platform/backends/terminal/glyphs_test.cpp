/*
 * Checks two lookups by their results alone: frame and block characters to letters of the
 * terminal's alternate character set, and pointer names to the marker text for them.
 */
#include <kvt/terminal/glyphs.h>
#include <kvt/terminal/pointer_marker.h>

#include <gtest/gtest.h>

namespace kvt::terminal {
namespace {

TEST(LineDrawing, FramesMapToTheAlternateCharacterSet) {
    struct Case {
        char32_t ch;
        // Empty where the character has no letter, as for U+2601 (0x2501 + 0x100), which is
        // outside the box-drawing range.
        std::optional<char> letter;
    } cases[] = {
        {U'\u2500', 'q'},     {U'\u2502', 'x'},          {U'\u250C', 'l'},
        {U'\u2510', 'k'},     {U'\u2514', 'm'},          {U'\u2518', 'j'},
        {U'\u2550', 'q'},     {U'\u2551', 'x'},          {U'\u2554', 'l'},
        {U'\u255D', 'j'},     {U'\u253C', 'n'},          {U'\u2588', '0'},
        {U'\u2592', 'a'},     {U'\u25BC', '.'},          {U'\u25C6', '`'},
        {U'A', std::nullopt}, {U'\u00E9', std::nullopt}, {U'\u2501' + 0x100, std::nullopt},
    };
    // The cast makes a failure print the code point as a number, 65 for 'A'.
    for (const auto& c : cases)
        EXPECT_EQ(line_drawing_letter(c.ch), c.letter) << static_cast<unsigned>(c.ch);
}

TEST(PointerMarker, ShowsTheBusyAndProgramCursorsOnly) {
    EXPECT_EQ(pointer_marker("IDC_WAIT", true), U" \u29D7 Wait ");
    // With false the word stays and only the symbol goes.
    EXPECT_EQ(pointer_marker("IDC_WAIT", false), U" Wait ");
    EXPECT_EQ(pointer_marker("HelpCursor", true), U" ? Help ");
    EXPECT_EQ(pointer_marker("IDC_ARROW", true), U"");
    EXPECT_EQ(pointer_marker("DemoCursor", true), U" ? ");
    EXPECT_EQ(pointer_marker("IDC_IBEAM", true), U"");
}

}  // namespace
}  // namespace kvt::terminal
