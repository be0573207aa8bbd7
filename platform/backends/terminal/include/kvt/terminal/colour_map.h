// Chooses terminal colours for the surface's RGB colours, as close as the terminal allows.
//
// A terminal offers a palette of 8, 16 or 256 colours, or the RGB colours themselves, or none.
// Each cell's foreground and background are mapped to the nearest palette entries; when they
// would come out the same although they differ on the surface, the text is given the colour
// that stands out against the background, so no text disappears. Without colour, a cell with a
// dark background (a selection, a highlighted menu item, the focused button) is shown in reverse
// video, and faint text (grey on grey) dim.
#pragma once

#include <kvt/backend.h>

#include <optional>
#include <string_view>
#include <unordered_map>

namespace kvt::terminal {

enum class ColourDepth { Monochrome, Eight, Sixteen, Indexed256, Direct };

// The depth of a terminal that reports `colours` colours (its `colors` capability).
ColourDepth colour_depth_for(bool has_colours, int colours);
// "mono", "8", "16", "256" or "direct" (a user's choice); nothing for anything else.
std::optional<ColourDepth> colour_depth_from_name(std::string_view name);

struct CellStyle {
    int fg = -1;  // a terminal colour number (an RGB value for Direct); -1 without colour
    int bg = -1;
    bool bold = false;     // bright text on an 8-colour terminal
    bool reverse = false;  // monochrome: a dark background
    bool dim = false;      // monochrome: text that barely stands out from its background
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

class ColourMap {
  public:
    explicit ColourMap(ColourDepth depth) : depth_(depth) {}

    ColourDepth depth() const { return depth_; }
    CellStyle style(COLORREF fg, COLORREF bg);
    // The RGB colour a terminal colour number stands for (for tests and for choosing a
    // contrasting colour).
    COLORREF palette_colour(int number) const;

  private:
    int nearest(COLORREF colour, int first, int last) const;
    CellStyle compute(COLORREF fg, COLORREF bg) const;

    ColourDepth depth_;
    std::unordered_map<unsigned long long, CellStyle> cache_;
};

}  // namespace kvt::terminal
