// System colours, stock objects and brushes.
#include <kvt/gdi.h>

#include <array>
#include <map>

namespace kvt {

namespace {

// The classic light scheme: white windows, grey buttons and dialogs, navy captions.
constexpr std::array<COLORREF, 21> system_colors{
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

// Handles: 1..21 are the system colour brushes (COLOR_x + 1, as a class background names
// them), 0x100 + n the stock object n, 0x200 and up the brushes a program made.
constexpr HGDIOBJ stock_base = 0x0100;
constexpr HGDIOBJ made_base = 0x0200;

constexpr std::array<COLORREF, 5> stock_brush_colors{
    RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};

struct Brushes {
    std::map<HBRUSH, COLORREF> made;
    HBRUSH next = made_base;
};

Brushes& brushes() {
    static Brushes b;
    return b;
}

}  // namespace

DWORD GetSysColor(int index) {
    if (index < 0 || index >= static_cast<int>(system_colors.size())) return 0;
    return system_colors[static_cast<std::size_t>(index)];
}

HGDIOBJ GetStockObject(int object) {
    if (object < 0 || object > SYSTEM_FONT) return 0;
    return static_cast<HGDIOBJ>(stock_base + object);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto& b = brushes();
    // Skip handles still in use when the numbers wrap around.
    for (int tries = 0; tries < 0xFE00; ++tries) {
        HBRUSH h = b.next;
        b.next = b.next == 0xFFFE ? made_base : static_cast<HBRUSH>(b.next + 1);
        if (!b.made.contains(h)) {
            b.made[h] = color & 0x00FFFFFF;
            return h;
        }
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (object >= made_base) return brushes().made.erase(object) ? TRUE : FALSE;
    return object != 0 ? TRUE : FALSE;  // stock objects live for ever
}

std::optional<COLORREF> brush_color(HBRUSH brush) {
    if (brush >= 1 && brush <= system_colors.size()) return system_colors[brush - 1u];
    if (brush >= stock_base && brush < stock_base + stock_brush_colors.size())
        return stock_brush_colors[brush - stock_base];
    if (brush >= made_base) {
        auto& made = brushes().made;
        if (auto it = made.find(brush); it != made.end()) return it->second;
    }
    return std::nullopt;
}

}  // namespace kvt
