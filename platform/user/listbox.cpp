// The list box class: items one per row, sorted or in the order given, one or many selected,
// telling its parent of selection changes and double clicks. Items start in the second column;
// the first shows ">" at the item the keyboard is on while the list has the focus.
//
// Sorting compares the texts in upper case byte by byte, so "[dir]" and "[-c-]" entries come
// after the file names.
#include "state.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kvt::user {

namespace {

// Keeps a list box's rows, selection and scroll position in one ListState per window and changes
// them in answer to messages. A message enters at listbox_proc, which fetches the state and looks
// the message up in the handlers table; the entry answers it directly or calls a handler. Mouse
// and keyboard handlers change the state through caret_to and select_single, ask for a repaint,
// and tell the parent if the style has LBS_NOTIFY. The LB_ messages use the same helpers but send
// no notification. Paint only reads the state, so a change shows once redraw has invalidated the
// window.
struct Item {
    std::string text;
    LPARAM data = 0;
    bool selected = false;
};

// In an empty list top and caret are 0 and current is -1. Otherwise top and caret are valid
// indices, and the functions below restore that after each change to the items. In a
// single-selection list the item at current is also the one with its selected flag set, so both
// must change together.
struct ListState : ControlState {
    std::vector<Item> items;
    // Index of the item drawn in the first row.
    int top = 0;
    // The item the keyboard acts on. It stays where it is when the selection is cleared, so it can
    // differ from current.
    int caret = 0;
    int current = -1;  // the selected item of a single-selection list
    // True from a press on an item until the button comes up; on_lbuttonup notifies the parent
    // only in that case.
    bool tracking = false;
};

// Makes the state on the window's first message, so no creation step is needed. The cast is
// unchecked: control must hold a ListState, so call it only for list box windows. The result is
// null when the window no longer exists.
std::shared_ptr<ListState> state_of(HWND h) {
    Window* w = find(h);
    if (!w) return nullptr;
    if (!w->control) w->control = std::make_shared<ListState>();
    return std::static_pointer_cast<ListState>(w->control);
}

bool multiple(HWND h) {
    return (must(h).style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}
bool notifying(HWND h) {
    return (must(h).style & LBS_NOTIFY) != 0;
}
int count(const ListState& s) {
    return static_cast<int>(s.items.size());
}

int compare_items(std::string_view a, std::string_view b) {
    return ascii::icompare(a, b);
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return ascii::istarts_with(text, prefix);
}

int rows_shown(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    // A partly visible last row counts when more than half of it shows. With cells 16 pixels high,
    // a height of 40 gives 47 / 16 = 2 rows and 41 gives 48 / 16 = 3. The result is at least 1,
    // which keeps the paging arithmetic meaningful in a very low window.
    return std::max(1, (r.bottom + pixels_per_cell_y / 2 - 1) / pixels_per_cell_y);
}

void redraw(HWND h) {
    InvalidateRect(h, nullptr, TRUE);
}

// Scrolls just far enough to bring the item into view. With 5 rows and top 0, index 7 gives top 3,
// which puts the item in the last row. The closing clamp leaves top at 0 in an empty list.
void show_item(HWND h, ListState& s, int index) {
    int rows = rows_shown(h);
    if (index < s.top) s.top = index;
    if (index >= s.top + rows) s.top = index - rows + 1;
    s.top = std::clamp(s.top, 0, std::max(0, count(s) - 1));
}

// Clears the flags first so that at most one item stays selected. An index of -1 leaves nothing
// selected and does not move the caret or the scroll position. The parent is not told; callers
// that act for the user do that themselves.
void select_single(HWND h, ListState& s, int index) {
    for (auto& it : s.items) it.selected = false;
    s.current = index;
    if (index >= 0 && index < count(s)) {
        s.items[static_cast<std::size_t>(index)].selected = true;
        s.caret = index;
        show_item(h, s, index);
    }
    redraw(h);
}

int insert_at(HWND h, ListState& s, int index, std::string text) {
    // An index outside the list, such as the -1 of LB_INSERTSTRING, appends.
    if (index < 0 || index > count(s)) index = count(s);
    s.items.insert(s.items.begin() + index, Item{std::move(text)});
    // Keeps the selection on the same item: with current 1, an insertion at 1 moves that item to
    // 2, and current follows. No selection, -1, is below any index here and stays as it is.
    if (s.current >= index) ++s.current;
    // The first item put into an empty list must leave the caret at 0; moving it to 1 would point
    // past the end.
    if (s.caret >= index && count(s) > 1) ++s.caret;
    redraw(h);
    return index;
}

// Gives the item under a mouse position, or -1 above the client area and below the last item. The
// y coordinate is read as signed 16 bits, because a captured mouse can report positions above the
// window.
int item_at(HWND h, ListState& s, LPARAM lParam) {
    int y = static_cast<short>(HIWORD(lParam));
    if (y < 0) return -1;
    int index = s.top + y / pixels_per_cell_y;
    (void)h;
    return index < count(s) ? index : -1;
}

// The path shared by the movement keys and typed letters. The index may lie outside the list and
// is clamped, so callers can add or subtract freely. In a multiple-selection list only the caret
// moves; in a single-selection list the item is also selected and the parent told, even if the
// clamp led back to the same item.
void caret_to(HWND h, ListState& s, int index) {
    if (count(s) == 0) return;
    index = std::clamp(index, 0, count(s) - 1);
    if (multiple(h)) {
        s.caret = index;
        show_item(h, s, index);
        redraw(h);
    } else {
        select_single(h, s, index);
        if (notifying(h)) notify_parent(h, LBN_SELCHANGE);
    }
}

void paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    auto s = state_of(h);
    RECT r;
    GetClientRect(h, &r);
    // A system colour number plus one stands for that colour's brush, as is usual in Windows;
    // there is nothing to delete afterwards.
    FillRect(dc, &r, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    bool enabled = !(must(h).style & WS_DISABLED);
    bool focused = GetFocus() == h;
    int rows = rows_shown(h);
    for (int i = 0; i < rows && s->top + i < count(*s); ++i) {
        const Item& it = s->items[static_cast<std::size_t>(s->top + i)];
        RECT row{0, i * pixels_per_cell_y, r.right, (i + 1) * pixels_per_cell_y};
        COLORREF bg = GetSysColor(it.selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        if (it.selected) {
            HBRUSH b = CreateSolidBrush(bg);
            FillRect(dc, &row, b);
            DeleteObject(b);
        }
        SetBkColor(dc, bg);
        SetTextColor(dc, GetSysColor(it.selected ? COLOR_HIGHLIGHTTEXT
                                     : enabled   ? COLOR_WINDOWTEXT
                                                 : COLOR_GRAYTEXT));
        // The first column marks the item the keyboard is on (the one Space picks in a list of
        // several choices), in every colour depth.
        if (focused && s->top + i == s->caret) TextOut(dc, 0, row.top, ">", 1);
        // Clipping to the row cuts off long texts at the right edge. The text starts one cell in,
        // which leaves the first column to the caret mark.
        ExtTextOut(dc, pixels_per_cell_x, row.top, ETO_CLIPPED, &row, it.text.data(),
                   static_cast<UINT>(it.text.size()));
    }
    // Marks at the right edge tell that the list goes on above or below.
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The marks sit in the last column, in the first and last rows. on_lbuttondown tests the same
    // cells, so the two must change together.
    int right = r.right - pixels_per_cell_x;
    if (s->top > 0) TextOut(dc, right, 0, "^", 1);
    if (s->top + rows < count(*s)) TextOut(dc, right, (rows - 1) * pixels_per_cell_y, "v", 1);
    EndPaint(h, &ps);
}

// Copies the text with its closing zero but returns the length without it. No buffer size is
// passed, so the caller must provide at least the LB_GETTEXTLEN result plus one byte.
LRESULT copy_text(const ListState& s, WPARAM index, LPARAM buffer) {
    if (index >= s.items.size() || !buffer) return LB_ERR;
    const std::string& t = s.items[index].text;
    std::memcpy(reinterpret_cast<char*>(buffer), t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
}

// Searches from the item after start, wraps round, and tries the start item last. With 5 items and
// start 3 the order is 4, 0, 1, 2, 3. A negative start begins at item 0. In an empty list the loop
// does not run, so there is no division by zero.
LRESULT find_item(const ListState& s, WPARAM start, LPARAM text, bool exact) {
    if (!text) return LB_ERR;
    std::string_view want(reinterpret_cast<const char*>(text));
    int n = count(s);
    int from = static_cast<short>(start);
    for (int k = 1; k <= n; ++k) {
        int i = ((from < 0 ? -1 : from) + k) % n;
        const std::string& t = s.items[static_cast<std::size_t>(i)].text;
        if (exact ? iequal(t, want) : starts_with(t, want)) return i;
    }
    return LB_ERR;
}

// ---- Message handlers ----------------------------------------------------------------------
// Each takes the list's state, held for the length of the call.

LRESULT on_focus(HWND h, WORD notification) {
    // The caret mark is drawn only while the list has the focus, so both gaining and losing it
    // need a repaint.
    redraw(h);
    if (notifying(h)) notify_parent(h, notification);
    return 0;
}

LRESULT on_lbuttondown(HWND h, ListState& s, LPARAM lParam) {
    SetFocus(h);
    // Setting the focus sends messages whose handlers may destroy this window, so it is looked up
    // again before use.
    if (!find(h)) return 0;
    RECT r;
    GetClientRect(h, &r);
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    int rows = rows_shown(h);
    // A click on a visible mark scrolls by a page and selects nothing. Where no mark shows, the
    // click falls through and picks the item in that row. With 12 items and 5 rows, top goes 0, 5,
    // 10 and then stops, since 10 + 5 is not below 12.
    if (x >= r.right - pixels_per_cell_x) {  // the scroll marks
        if (y < pixels_per_cell_y && s.top > 0) {
            s.top = std::max(0, s.top - rows);
            redraw(h);
            return 0;
        }
        if (y >= (rows - 1) * pixels_per_cell_y && s.top + rows < count(s)) {
            s.top = std::min(count(s) - 1, s.top + rows);
            redraw(h);
            return 0;
        }
    }
    int i = item_at(h, s, lParam);
    if (i < 0) return 0;
    if (multiple(h)) {
        auto& it = s.items[static_cast<std::size_t>(i)];
        it.selected = !it.selected;
        s.caret = i;
        redraw(h);
    } else {
        select_single(h, s, i);
    }
    // The selection has already changed, but the parent hears of it on release. The capture makes
    // sure that the release arrives here even if the mouse has left the window.
    s.tracking = true;
    SetCapture(h);
    return 0;
}

LRESULT on_lbuttonup(HWND h, ListState& s) {
    if (!s.tracking) return 0;
    // Cleared before the capture is released and the parent called, so that a message arriving
    // during either cannot cause a second notification.
    s.tracking = false;
    if (GetCapture() == h) ReleaseCapture();
    if (notifying(h)) notify_parent(h, LBN_SELCHANGE);
    return 0;
}

LRESULT on_keydown(HWND h, ListState& s, WPARAM key) {
    int rows = rows_shown(h);
    switch (key) {
        case VK_UP:
            caret_to(h, s, s.caret - 1);
            break;
        case VK_DOWN:
            // With nothing selected yet, Down selects the caret item itself instead of passing
            // over it: in a fresh list the first press selects item 0 and the second item 1.
            caret_to(h, s, s.caret + (s.current < 0 && !multiple(h) ? 0 : 1));
            break;
        case VK_HOME:
            caret_to(h, s, 0);
            break;
        case VK_END:
            caret_to(h, s, count(s) - 1);
            break;
        case VK_PRIOR:
            // Paging keeps one row of the old page: with 5 rows and the caret at 10, Page Up goes
            // to 6 and Page Down to 14.
            caret_to(h, s, s.caret - rows + 1);
            break;
        case VK_NEXT:
            caret_to(h, s, s.caret + rows - 1);
            break;
        case VK_SPACE:
            // The caret is 0 in an empty list too, so the bound check keeps Space from touching an
            // item that does not exist.
            if (multiple(h) && s.caret < count(s)) {
                auto& it = s.items[static_cast<std::size_t>(s.caret)];
                it.selected = !it.selected;
                redraw(h);
                if (notifying(h)) notify_parent(h, LBN_SELCHANGE);
            }
            break;
    }
    return 0;
}

// A typed character moves to the next item that starts with it.
LRESULT on_char(HWND h, ListState& s, WPARAM wParam) {
    char c = static_cast<char>(wParam);
    // Control characters and the space are dropped; Space is handled as a key in on_keydown. The
    // unsigned cast lets characters above 127 through.
    if (static_cast<unsigned char>(c) <= ' ') return 0;
    char prefix[2] = {c, 0};
    // The search starts after the caret, so typing the same letter repeatedly steps through its
    // items and wraps round.
    LRESULT i = find_item(s, static_cast<WPARAM>(s.caret), reinterpret_cast<LPARAM>(prefix), false);
    if (i != LB_ERR) caret_to(h, s, static_cast<int>(i));
    return 0;
}

LRESULT add_string(HWND h, ListState& s, LPARAM lParam) {
    std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    int at = count(s);
    if (must(h).style & LBS_SORT) {
        // Finds the place after any equal texts, so duplicates keep the order in which they were
        // added. The binary search depends on the items already being in compare_items order.
        auto it = std::upper_bound(
            s.items.begin(), s.items.end(), text,
            [](const std::string& t, const Item& i) { return compare_items(t, i.text) < 0; });
        at = static_cast<int>(it - s.items.begin());
    }
    return insert_at(h, s, at, std::move(text));
}

// Returns the number of items left. The unsigned comparison also rejects an index of -1.
LRESULT delete_string(HWND h, ListState& s, WPARAM wParam) {
    if (wParam >= s.items.size()) return LB_ERR;
    int i = wParam;
    s.items.erase(s.items.begin() + i);
    // The order matters: a deleted selection becomes -1 first, which the next test leaves alone,
    // while a selection further down moves up by one to stay on its item.
    if (s.current == i) s.current = -1;
    if (s.current > i) --s.current;
    if (s.caret >= count(s)) s.caret = std::max(0, count(s) - 1);
    if (s.top >= count(s)) s.top = std::max(0, count(s) - 1);
    redraw(h);
    return count(s);
}

LRESULT reset_content(HWND h, ListState& s) {
    s.items.clear();
    s.top = s.caret = 0;
    s.current = -1;
    redraw(h);
    return 0;
}

// An index of -1 clears the selection and still returns LB_ERR, so that result is not by itself a
// sign of failure.
LRESULT set_cur_sel(HWND h, ListState& s, WPARAM wParam) {
    int i = static_cast<short>(wParam);
    if (multiple(h)) return LB_ERR;
    select_single(h, s, i >= 0 && i < count(s) ? i : -1);
    return i >= 0 && i < count(s) ? i : LB_ERR;
}

// In a multiple-selection list the answer is the caret, whether or not that item is selected.
LRESULT get_cur_sel(HWND h, const ListState& s) {
    if (multiple(h)) return count(s) ? s.caret : LB_ERR;
    return s.current >= 0 ? s.current : LB_ERR;
}

// The item comes in the low word of lParam, and wParam tells whether to select or deselect it. An
// index of -1 applies to the whole list and leaves the caret where it is.
LRESULT set_sel(HWND h, ListState& s, WPARAM wParam, LPARAM lParam) {
    if (!multiple(h)) return LB_ERR;
    int i = static_cast<int>(static_cast<short>(LOWORD(lParam)));
    if (i == -1) {
        for (auto& it : s.items) it.selected = wParam != 0;
    } else if (i >= 0 && i < count(s)) {
        s.items[static_cast<std::size_t>(i)].selected = wParam != 0;
        s.caret = i;
    } else {
        return LB_ERR;
    }
    redraw(h);
    return 0;
}

LRESULT get_sel_count(HWND h, const ListState& s) {
    if (!multiple(h)) return LB_ERR;
    return std::count_if(s.items.begin(), s.items.end(), [](const Item& i) { return i.selected; });
}

// Writes the selected indices in ascending order, at most wParam of them, and returns how many it
// wrote. The caller's array must have room for wParam ints.
LRESULT get_sel_items(HWND h, const ListState& s, WPARAM wParam, LPARAM lParam) {
    if (!multiple(h) || !lParam) return LB_ERR;
    auto* out = reinterpret_cast<int*>(lParam);
    int n = 0;
    for (int i = 0; i < count(s) && n < static_cast<int>(wParam); ++i)
        if (s.items[static_cast<std::size_t>(i)].selected) out[n++] = i;
    return n;
}

// In a multiple-selection list it only reports the match and changes no selection.
LRESULT select_string(HWND h, ListState& s, WPARAM wParam, LPARAM lParam) {
    LRESULT i = find_item(s, wParam, lParam, false);
    if (i != LB_ERR && !multiple(h)) select_single(h, s, static_cast<int>(i));
    return i;
}

LRESULT set_top_index(HWND h, ListState& s, WPARAM wParam) {
    // Index 0 is accepted even in an empty list, where it is the resting value of top.
    if (wParam >= s.items.size() && wParam != 0) return LB_ERR;
    s.top = wParam;
    redraw(h);
    return 0;
}

// Moves the caret and scrolls to it without changing the selection, in single-selection lists too.
LRESULT set_caret_index(HWND h, ListState& s, WPARAM wParam) {
    if (wParam >= s.items.size()) return LB_ERR;
    s.caret = wParam;
    show_item(h, s, s.caret);
    redraw(h);
    return 0;
}

LRESULT set_item_data(ListState& s, WPARAM wParam, LPARAM lParam) {
    if (wParam >= s.items.size()) return LB_ERR;
    s.items[wParam].data = lParam;
    return 0;
}

LRESULT get_item_rect(HWND h, const ListState& s, WPARAM wParam, LPARAM lParam) {
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (!r || wParam >= s.items.size()) return LB_ERR;
    RECT c;
    GetClientRect(h, &c);
    // Counted from the first visible row, so an item scrolled off the top gets a negative
    // position: with top 3, item 1 lies at row -2.
    int row = static_cast<int>(wParam) - s.top;
    *r = RECT{0, row * pixels_per_cell_y, c.right, (row + 1) * pixels_per_cell_y};
    return 0;
}

// The messages the list box answers itself; every other goes to DefWindowProc.
using Handler = LRESULT (*)(HWND h, ListState& s, WPARAM wParam, LPARAM lParam);
struct MessageHandler {
    UINT message;
    Handler handle;
};

// Lambdas without captures convert to plain function pointers, which allows a constant table.
// WM_ERASEBKGND returns 1 because paint fills the whole client area itself; WM_GETDLGCODE asks a
// dialog to leave arrows and characters to the list.
constexpr MessageHandler handlers[] = {
    {WM_GETDLGCODE,
     [](HWND, ListState&, WPARAM, LPARAM) -> LRESULT { return DLGC_WANTARROWS | DLGC_WANTCHARS; }},
    {WM_PAINT,
     [](HWND h, ListState&, WPARAM, LPARAM) -> LRESULT {
         paint(h);
         return 0;
     }},
    {WM_ERASEBKGND, [](HWND, ListState&, WPARAM, LPARAM) -> LRESULT { return 1; }},
    {WM_ENABLE,
     [](HWND h, ListState&, WPARAM, LPARAM) -> LRESULT {
         redraw(h);
         return 0;
     }},
    {WM_SETFOCUS, [](HWND h, ListState&, WPARAM, LPARAM) { return on_focus(h, LBN_SETFOCUS); }},
    {WM_KILLFOCUS, [](HWND h, ListState&, WPARAM, LPARAM) { return on_focus(h, LBN_KILLFOCUS); }},
    {WM_LBUTTONDOWN,
     [](HWND h, ListState& s, WPARAM, LPARAM l) { return on_lbuttondown(h, s, l); }},
    {WM_LBUTTONUP, [](HWND h, ListState& s, WPARAM, LPARAM) { return on_lbuttonup(h, s); }},
    {WM_LBUTTONDBLCLK,
     [](HWND h, ListState& s, WPARAM, LPARAM l) -> LRESULT {
         // Only a double click on an item counts. It does not set tracking, so the button release
         // that follows sends no further selection change.
         if (notifying(h) && item_at(h, s, l) >= 0) notify_parent(h, LBN_DBLCLK);
         return 0;
     }},
    {WM_KEYDOWN, [](HWND h, ListState& s, WPARAM w, LPARAM) { return on_keydown(h, s, w); }},
    {WM_CHAR, [](HWND h, ListState& s, WPARAM w, LPARAM) { return on_char(h, s, w); }},
    {LB_ADDSTRING, [](HWND h, ListState& s, WPARAM, LPARAM l) { return add_string(h, s, l); }},
    {LB_INSERTSTRING,
     [](HWND h, ListState& s, WPARAM w, LPARAM l) -> LRESULT {
         return insert_at(h, s, static_cast<short>(w), l ? reinterpret_cast<const char*>(l) : "");
     }},
    {LB_DELETESTRING,
     [](HWND h, ListState& s, WPARAM w, LPARAM) { return delete_string(h, s, w); }},
    {LB_RESETCONTENT, [](HWND h, ListState& s, WPARAM, LPARAM) { return reset_content(h, s); }},
    {LB_GETCOUNT, [](HWND, ListState& s, WPARAM, LPARAM) -> LRESULT { return count(s); }},
    {LB_GETTEXT, [](HWND, ListState& s, WPARAM w, LPARAM l) { return copy_text(s, w, l); }},
    {LB_GETTEXTLEN,
     [](HWND, ListState& s, WPARAM w, LPARAM) -> LRESULT {
         return w < s.items.size() ? static_cast<LRESULT>(s.items[w].text.size()) : LB_ERR;
     }},
    {LB_SETCURSEL, [](HWND h, ListState& s, WPARAM w, LPARAM) { return set_cur_sel(h, s, w); }},
    {LB_GETCURSEL, [](HWND h, ListState& s, WPARAM, LPARAM) { return get_cur_sel(h, s); }},
    {LB_SETSEL, [](HWND h, ListState& s, WPARAM w, LPARAM l) { return set_sel(h, s, w, l); }},
    {LB_GETSEL,
     [](HWND, ListState& s, WPARAM w, LPARAM) -> LRESULT {
         return w < s.items.size() ? (s.items[w].selected ? 1 : 0) : LB_ERR;
     }},
    {LB_GETSELCOUNT, [](HWND h, ListState& s, WPARAM, LPARAM) { return get_sel_count(h, s); }},
    {LB_GETSELITEMS,
     [](HWND h, ListState& s, WPARAM w, LPARAM l) { return get_sel_items(h, s, w, l); }},
    {LB_FINDSTRING,
     [](HWND, ListState& s, WPARAM w, LPARAM l) { return find_item(s, w, l, false); }},
    {LB_FINDSTRINGEXACT,
     [](HWND, ListState& s, WPARAM w, LPARAM l) { return find_item(s, w, l, true); }},
    {LB_SELECTSTRING,
     [](HWND h, ListState& s, WPARAM w, LPARAM l) { return select_string(h, s, w, l); }},
    {LB_GETTOPINDEX, [](HWND, ListState& s, WPARAM, LPARAM) -> LRESULT { return s.top; }},
    {LB_SETTOPINDEX, [](HWND h, ListState& s, WPARAM w, LPARAM) { return set_top_index(h, s, w); }},
    {LB_GETCARETINDEX, [](HWND, ListState& s, WPARAM, LPARAM) -> LRESULT { return s.caret; }},
    {LB_SETCARETINDEX,
     [](HWND h, ListState& s, WPARAM w, LPARAM) { return set_caret_index(h, s, w); }},
    {LB_GETITEMDATA,
     [](HWND, ListState& s, WPARAM w, LPARAM) -> LRESULT {
         return w < s.items.size() ? s.items[w].data : LB_ERR;
     }},
    {LB_SETITEMDATA, [](HWND, ListState& s, WPARAM w, LPARAM l) { return set_item_data(s, w, l); }},
    {LB_GETITEMRECT,
     [](HWND h, ListState& s, WPARAM w, LPARAM l) { return get_item_rect(h, s, w, l); }},
};

}  // namespace

LRESULT listbox_proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The local shared pointer keeps the state alive if the parent destroys the window while a
    // handler is notifying it; the handlers hold only a reference.
    auto s = state_of(h);
    if (!s) return 0;
    for (const MessageHandler& handler : handlers)
        if (handler.message == msg) return handler.handle(h, *s, wParam, lParam);
    return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace kvt::user

namespace kvt {

std::string list_box_text(HWND list, int index) {
    LRESULT n = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // LB_ERR is negative, so a failed length query yields an empty string.
    if (n < 0 || index < 0) return {};
    // One extra byte takes the closing zero that LB_GETTEXT writes; the resize below drops it
    // again.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(out.data()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace kvt
