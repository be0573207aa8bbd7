#include <kvt/terminal/colour_map.h>

#include <array>
#include <cmath>
#include <limits>

namespace kvt::terminal {

namespace {

// The sixteen colours as the classic PC palette has them; terminals that offer 8 or 16 colours
// number them the same way (0 black, 1 dark red, ... 7 light grey, 8 dark grey, ... 15 white).
constexpr std::array<COLORREF, 16> kSixteen{
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

double luminance(COLORREF c) {
    return (0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c)) / 255.0;
}

// A distance that weighs the channels roughly as the eye does ("redmean").
double distance(COLORREF a, COLORREF b) {
    double rmean = (GetRValue(a) + GetRValue(b)) / 2.0;
    double dr = GetRValue(a) - GetRValue(b);
    double dg = GetGValue(a) - GetGValue(b);
    double db = GetBValue(a) - GetBValue(b);
    return (2.0 + rmean / 256.0) * dr * dr + 4.0 * dg * dg +
           (2.0 + (255.0 - rmean) / 256.0) * db * db;
}

}  // namespace

ColourDepth colour_depth_for(bool has_colours, int colours) {
    if (!has_colours || colours < 8) return ColourDepth::Monochrome;
    if (colours >= 0x1000000) return ColourDepth::Direct;
    if (colours >= 256) return ColourDepth::Indexed256;
    if (colours >= 16) return ColourDepth::Sixteen;
    return ColourDepth::Eight;
}

std::optional<ColourDepth> colour_depth_from_name(std::string_view name) {
    if (name == "mono") return ColourDepth::Monochrome;
    if (name == "8") return ColourDepth::Eight;
    if (name == "16") return ColourDepth::Sixteen;
    if (name == "256") return ColourDepth::Indexed256;
    if (name == "direct") return ColourDepth::Direct;
    return std::nullopt;
}

COLORREF ColourMap::palette_colour(int number) const {
    if (depth_ == ColourDepth::Direct)
        return RGB((number >> 16) & 0xFF, (number >> 8) & 0xFF, number & 0xFF);
    if (number < 0) return RGB(0, 0, 0);
    if (number < 16) return kSixteen[static_cast<std::size_t>(number)];
    if (number < 232) {
        int n = number - 16;
        return RGB(kCubeLevels[static_cast<std::size_t>(n / 36)],
                   kCubeLevels[static_cast<std::size_t>((n / 6) % 6)],
                   kCubeLevels[static_cast<std::size_t>(n % 6)]);
    }
    int grey = 8 + 10 * (number - 232);
    return RGB(grey, grey, grey);
}

int ColourMap::nearest(COLORREF colour, int first, int last) const {
    int best = first;
    double best_distance = std::numeric_limits<double>::max();
    for (int n = first; n <= last; ++n) {
        double d = distance(colour, palette_colour(n));
        if (d < best_distance) {
            best_distance = d;
            best = n;
        }
    }
    return best;
}

CellStyle ColourMap::style(COLORREF fg, COLORREF bg) {
    auto key = (static_cast<unsigned long long>(fg) << 32) | bg;
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    CellStyle s = compute(fg, bg);
    cache_.emplace(key, s);
    return s;
}

CellStyle ColourMap::compute(COLORREF fg, COLORREF bg) const {
    CellStyle s;
    if (depth_ == ColourDepth::Monochrome) {
        double text = luminance(fg);
        double back = luminance(bg);
        // The surface's ordinary look is dark on light; whatever has a dark background (a
        // selection, a focused button, a title bar, a filled bar) stands out in reverse video,
        // blanks included.
        s.reverse = back < 0.5;
        s.dim = !s.reverse && fg != bg && std::abs(back - text) < 0.35;
        return s;
    }
    if (depth_ == ColourDepth::Direct) {
        auto rgb = [](COLORREF c) {
            return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        };
        s.fg = rgb(fg);
        s.bg = rgb(bg);
        return s;
    }

    // 256 colours: the colour cube and the grey ramp, which every such terminal shows alike;
    // the first sixteen follow the user's colour scheme and are left out.
    int first = depth_ == ColourDepth::Indexed256 ? 16 : 0;
    int last = depth_ == ColourDepth::Indexed256 ? 255 : 15;
    s.fg = nearest(fg, first, last);
    s.bg = nearest(bg, first, depth_ == ColourDepth::Eight ? 7 : last);
    if (depth_ == ColourDepth::Eight && s.fg >= 8) {
        // Eight-colour terminals show the bright half of the palette as bold text.
        s.fg -= 8;
        s.bold = true;
    }
    if (fg != bg && s.fg == s.bg) {
        // The nearest colours coincide: take black or white, whichever stands out more.
        bool light_background = luminance(palette_colour(s.bg)) > 0.5;
        switch (depth_) {
            case ColourDepth::Indexed256:
                s.fg = light_background ? 16 : 231;
                break;
            case ColourDepth::Eight:
                s.fg = light_background ? 0 : 7;
                s.bold = false;
                break;
            default:
                s.fg = light_background ? 0 : 15;
                break;
        }
    }
    return s;
}

}  // namespace kvt::terminal
