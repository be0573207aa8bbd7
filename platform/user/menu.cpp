// Menus: made from a program's templates, their items' states, and the menu bar of a window.
#include "state.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kvt::user {

namespace {

// Turns templates into Menu objects in the shared table sys().menus and works on them by handle. A
// popup is a menu of its own, tied to its parent by the handle in the item, so loading, searching
// and destroying all recurse. The bar's layout is computed in screen columns by menu_bar_layout,
// which both the painting here and the mouse handling of menu mode use. Changing an item's state
// marks the windows that have menus for a new frame, and paint_menu_bar then draws the bar.
HMENU make_menu(const std::vector<MenuItemTemplate>& items) {
    auto& s = sys();
    HMENU h = s.next_menu++;
    if (s.next_menu == 0) s.next_menu = 1;
    Menu m;
    for (auto& t : items) {
        MenuItem it{t.text, t.id, t.flags, 0};
        if (!t.items.empty() || (t.flags & MF_POPUP)) {
            it.popup = make_menu(t.items);
            it.flags |= MF_POPUP;
            it.id = static_cast<UINT>(-1);
        }
        m.items.push_back(std::move(it));
    }
    s.menus[h] = std::move(m);
    return h;
}

// The item `item` names (by command, searched through the popups, or by position).
MenuItem* locate(HMENU menu, UINT item, UINT flags) {
    // Searching by position looks at this menu alone; searching by command goes depth first and
    // returns the first match. Popup items and separators never match a command. The pointer leads
    // into the menu table, so do not keep it once a menu may have been destroyed.
    Menu* m = find_menu(menu);
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
    for (auto& it : m->items) {
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) return &it;
        if (it.popup)
            if (MenuItem* inner = locate(it.popup, item, flags)) return inner;
    }
    return nullptr;
}

void redraw_bars() {
    // The changed menu may be a popup below any bar, so each window with a menu is marked rather
    // than looking for the right one.
    for (auto& [h, w] : sys().windows)
        if (w->menu) w->nc_invalid = true;
}

}  // namespace

Menu* find_menu(HMENU menu) {
    auto& menus = sys().menus;
    auto it = menus.find(menu);
    return it == menus.end() ? nullptr : &it->second;
}

// Gives the letter after a single "&" in lower case, or 0 if there is none. A doubled "&&" is a
// literal character and is skipped: "A && &B" gives "b". An "&" at the very end marks nothing.
char mnemonic_of(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        }
    return 0;
}

std::string strip_mnemonic(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the marker and keeps what follows: "&File" becomes "File" and "A&&B" becomes
        // "A&B". A lone "&" at the end is kept.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

std::vector<MenuBarItem> menu_bar_layout(const Window& w) {
    std::vector<MenuBarItem> out;
    Menu* m = find_menu(w.menu);
    if (!m) return out;
    RECT client = client_screen_rect(w);
    int col = cell_columns(client.left, client.left + pixels_per_cell_x).first;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        auto& it = m->items[i];
        // Separators take no space on the bar, but the index stored below remains the position in
        // the menu, so it can differ from the place in the result.
        if (it.flags & MF_SEPARATOR) continue;
        // One blank column on each side of the text. "&File" takes 4 + 2 = 6 columns, so from
        // column 0 it ends at 6, where the next item starts.
        int width = static_cast<int>(strip_mnemonic(it.text).size()) + 2;
        out.push_back(MenuBarItem{static_cast<int>(i), col, col + width});
        col += width;
    }
    return out;
}

void paint_menu_bar(HWND hwnd, HDC dc) {
    Window* w = find(hwnd);
    if (!w) return;
    Menu* m = find_menu(w->menu);
    Insets in = nonclient_insets(*w);
    RECT wr = screen_rect(*w);
    RECT bar{in.left, in.menu_top, (wr.right - wr.left) - in.right,
             in.menu_top + pixels_per_cell_y};
    FillRect(dc, &bar, static_cast<HBRUSH>(COLOR_MENU + 1));
    if (!m) return;
    auto& s = sys();
    for (auto& item : menu_bar_layout(*w)) {
        auto& it = m->items[static_cast<std::size_t>(item.index)];
        // The highlight is shared by all windows, so it counts only for the one that is in menu
        // mode.
        bool hilite = s.menu_owner == hwnd && s.menu_bar_hilite == item.index;
        bool grayed = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        SetBkColor(dc, GetSysColor(hilite ? COLOR_HIGHLIGHT : COLOR_MENU));
        SetTextColor(dc, GetSysColor(hilite   ? COLOR_HIGHLIGHTTEXT
                                     : grayed ? COLOR_GRAYTEXT
                                              : COLOR_MENUTEXT));
        // The layout is in screen columns, while the device context starts at the window's corner.
        int x = item.col_first * pixels_per_cell_x - wr.left;
        RECT cell{x, in.menu_top, x + (item.col_end - item.col_first) * pixels_per_cell_x,
                  in.menu_top + pixels_per_cell_y};
        ExtTextOut(dc, 0, 0, ETO_OPAQUE, &cell, nullptr, 0);
        RECT text{cell.left + pixels_per_cell_x, cell.top, cell.right, cell.bottom};
        DrawText(dc, it.text.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE);
    }
}

void reset_menus() {
    auto& s = sys();
    s.menus.clear();
    // Numbering starts again, so a handle from before the reset may later name a different menu.
    s.next_menu = 1;
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

// Each call builds a new menu, so item states changed in one load do not show in another. Returns
// 0 if the name is not found.
HMENU LoadMenu(HINSTANCE instance, const ResName& name) {
    for (auto& m : instance_resources(instance).menus)
        if (m.name.matches(name)) return make_menu(m.items);
    return 0;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = find(hwnd);
    // A window with a parent gives 0, which also keeps menu mode from starting on it.
    return w && !w->parent ? w->menu : 0;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = find_menu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return 0;
    return m->items[static_cast<std::size_t>(position)].popup;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = find_menu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

// A popup item gives -1, the number make_menu stored in it, the same as a position outside the
// menu.
UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = find_menu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    return m->items[static_cast<std::size_t>(position)].id;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = locate(menu, item, flags);
    if (!it) return -1;
    int old = static_cast<int>(it->flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced and the others kept: a checked, grayed item called with neither bit
    // set becomes enabled and stays checked.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    redraw_bars();
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = locate(menu, item, flags);
    if (!it) return static_cast<UINT>(-1);
    return it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
}

BOOL DestroyMenu(HMENU menu) {
    Menu* m = find_menu(menu);
    if (!m) return FALSE;
    std::vector<HMENU> popups;
    // The popup handles are collected first because erasing the menu frees its items.
    for (auto& it : m->items)
        if (it.popup) popups.push_back(it.popup);
    sys().menus.erase(menu);
    for (HMENU p : popups) DestroyMenu(p);
    return TRUE;
}

}  // namespace kvt
