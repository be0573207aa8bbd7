// Characters a terminal without Unicode can still show.
#pragma once

#include <optional>

namespace kvt::terminal {

// The letter of the terminal's line-drawing character set (the VT100 alternate character set)
// that stands for `ch`: single and double frame lines, corners and tees, shaded and full
// blocks, arrows, the bullet. Nothing for other characters.
std::optional<char> line_drawing_letter(char32_t ch);

}  // namespace kvt::terminal
