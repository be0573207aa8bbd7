// The edit class: one line of text that scrolls sideways, with a selection, a text limit and
// a password style that shows one asterisk per character.
//
// Every single-line edit scrolls sideways, with or without ES_AUTOHSCROLL: a field never
// refuses characters for want of room, only for its limit.
#include "state.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kvt::user {

namespace {

// Draws and edits one line of text. The characters live in the window's own text, while the caret,
// selection, scroll offset and limit live in a state object made on first use. Typing, erasing and
// EM_REPLACESEL meet in replace_selection, which applies the limit and the case styles and then
// has changed() repaint and tell the parent. Moves that leave the text alone go through move_caret
// or set the positions directly, and place_caret then scrolls the caret back into view. A notified
// parent may destroy the window, so code that runs after a notification looks the handle up again.
constexpr std::size_t default_limit = 30000;

struct EditState : ControlState {
    std::size_t caret = 0;
    // The end of the selection that stays put while Shift moves the caret; equal to caret when
    // nothing is selected. It may lie on either side of the caret.
    std::size_t anchor = 0;
    // Index of the character drawn in the leftmost cell.
    std::size_t scroll = 0;
    std::size_t limit = default_limit;
    bool modified = false;
    // Zero shows the text itself; any other value is drawn in place of each character.
    char password = 0;
};

// Creates the state on first use, so ES_PASSWORD is read once, at that moment; later changes come
// through EM_SETPASSWORDCHAR. The cast at the end relies on the control slot of an edit window
// holding nothing but an EditState.
std::shared_ptr<EditState> state_of(HWND h) {
    Window* w = find(h);
    if (!w) return nullptr;
    if (!w->control) {
        auto st = std::make_shared<EditState>();
        if (w->style & ES_PASSWORD) st->password = '*';
        w->control = st;
    }
    return std::static_pointer_cast<EditState>(w->control);
}

// With sel_last this gives a half-open range: the character at sel_last is not part of the
// selection.
std::size_t sel_first(const EditState& s) {
    return std::min(s.caret, s.anchor);
}
std::size_t sel_last(const EditState& s) {
    return std::max(s.caret, s.anchor);
}

// Never less than 1, even for a control narrower than a cell: a width of 0 would make place_caret
// scroll one past the caret.
std::size_t visible_chars(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return static_cast<std::size_t>(std::max(1, r.right / pixels_per_cell_x));
}

void place_caret(HWND h, EditState& st) {
    std::size_t width = visible_chars(h);
    if (st.caret < st.scroll) st.scroll = st.caret;
    // Puts the caret in the last visible cell: with a width of 10, scroll 0 and caret 10, scroll
    // becomes 1 and the caret lands in cell 9.
    if (st.caret >= st.scroll + width) st.scroll = st.caret - width + 1;
    // There is one caret for the whole system, so an edit that doesn't own it must not move it.
    if (sys().caret.owner == h) {
        RECT r;
        GetClientRect(h, &r);
        int y = std::max(0, (r.bottom - pixels_per_cell_y) / 2);
        SetCaretPos(static_cast<int>(st.caret - st.scroll) * pixels_per_cell_x, y);
    }
}

void changed(HWND h, EditState& st) {
    st.modified = true;
    place_caret(h, st);
    InvalidateRect(h, nullptr, TRUE);
    notify_parent(h, EN_UPDATE);
    // The EN_UPDATE handler may have destroyed the window.
    if (find(h)) notify_parent(h, EN_CHANGE);
}

// Puts `text` in place of the selection, as much of it as the limit lets in.
bool replace_selection(HWND h, EditState& st, std::string_view text) {
    Window* w = find(h);
    std::string& t = w->text;
    std::size_t a = sel_first(st), b = sel_last(st);
    // Counts what stays once the selection is gone: a limit of 10, 8 characters and 3 selected
    // leave 5, so there is room for 5. The comparison comes first because WM_SETTEXT can store
    // more than the limit, and the unsigned subtraction would then wrap.
    std::size_t room = st.limit > t.size() - (b - a) ? st.limit - (t.size() - (b - a)) : 0;
    bool cut = text.size() > room;
    std::string add(text.substr(0, std::min(room, text.size())));
    if (w->style & ES_UPPERCASE)
        for (auto& c : add) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (w->style & ES_LOWERCASE)
        for (auto& c : add) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Nothing to insert and nothing to remove: the parent isn't notified and the modified flag
    // stays as it was, but the result still tells whether the limit refused text.
    if (add.empty() && a == b) return !cut;
    t.replace(a, b - a, add);
    st.caret = st.anchor = a + add.size();
    changed(h, st);
    return !cut;
}

void type_char(HWND h, EditState& st, char c) {
    Window* w = find(h);
    if (w->style & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    // False means the limit cut the character. The window is looked up again because a deletion of
    // the selection may already have notified the parent.
    if (!replace_selection(h, st, std::string_view(&c, 1)) && find(h)) {
        MessageBeep(0);
        notify_parent(h, EN_MAXTEXT);
    }
}

// With no selection, selects the one character before or after the caret, then replaces the
// selection with nothing. An existing selection is removed as it is, with no extra character.
void erase(HWND h, EditState& st, bool before) {
    Window* w = find(h);
    if (w->style & ES_READONLY) return;
    if (st.caret == st.anchor) {
        if (before && st.caret > 0)
            st.anchor = st.caret - 1;
        else if (!before && st.caret < w->text.size())
            st.anchor = st.caret + 1;
        else
            return;
    }
    replace_selection(h, st, {});
}

void move_caret(HWND h, EditState& st, std::size_t to, bool extend) {
    st.caret = to;
    if (!extend) st.anchor = to;
    place_caret(h, st);
    InvalidateRect(h, nullptr, TRUE);
}

void paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    Window* w = find(h);
    auto st = state_of(h);
    RECT r;
    GetClientRect(h, &r);
    bool enabled = !(w->style & WS_DISABLED);
    FillRect(dc, &r, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    std::string shown = w->text;
    // Keeps the length, so the caret, scroll and selection indexes still fit the masked text.
    if (st->password) shown.assign(shown.size(), st->password);
    std::size_t width = visible_chars(h);
    std::size_t from = std::min(st->scroll, shown.size());
    std::size_t to = std::min(shown.size(), from + width);
    int y = std::max(0, (r.bottom - pixels_per_cell_y) / 2);
    bool show_sel = GetFocus() == h || (w->style & ES_NOHIDESEL);
    std::size_t a = sel_first(*st), b = sel_last(*st);
    // Draws one character per cell, each with its own colours, so the selection may start or end
    // anywhere in the visible part.
    for (std::size_t i = from; i < to; ++i) {
        bool sel = show_sel && i >= a && i < b;
        SetBkColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(sel       ? COLOR_HIGHLIGHTTEXT
                                     : enabled ? COLOR_WINDOWTEXT
                                               : COLOR_GRAYTEXT));
        TextOut(dc, static_cast<int>(i - from) * pixels_per_cell_x, y, &shown[i], 1);
    }
    EndPaint(h, &ps);
}

// Reads the end of a selection from a 16-bit value: 0xFFFF, or a position beyond the text, means
// the end of the text.
std::size_t end_of_range(LPARAM value, std::size_t length) {
    WORD v = static_cast<WORD>(value);
    if (v == 0xFFFF || v > length) return length;
    return v;
}

}  // namespace

LRESULT edit_proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Holding a shared pointer keeps the state alive for the whole call, even if a notification
    // destroys the window.
    auto st = state_of(h);
    if (!st) return 0;
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_PAINT:
            paint(h);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, since paint fills the whole client area itself.
            return 1;
        case WM_SETTEXT: {
            DefWindowProc(h, msg, wParam, lParam);
            // The old positions may lie beyond the new text, so they all go back to the start.
            st->caret = st->anchor = st->scroll = 0;
            // Text set by the program doesn't count as an edit by the user, though the parent
            // still gets both notifications.
            st->modified = false;
            place_caret(h, *st);
            InvalidateRect(h, nullptr, TRUE);
            notify_parent(h, EN_UPDATE);
            if (find(h)) notify_parent(h, EN_CHANGE);
            return TRUE;
        }
        case WM_ENABLE:
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
            CreateCaret(h, 0, 1, pixels_per_cell_y);
            place_caret(h, *st);
            ShowCaret(h);
            InvalidateRect(h, nullptr, TRUE);
            notify_parent(h, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Another window may have taken over the shared caret by now.
            if (sys().caret.owner == h) DestroyCaret();
            InvalidateRect(h, nullptr, TRUE);
            notify_parent(h, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(h);
            // Moving the focus runs handlers of this and other windows, and one of them may have
            // destroyed this edit.
            if (!find(h)) return 0;
            // The coordinate is read as signed, so a click left of the client area counts as cell
            // 0. If cells were 8 pixels wide, x = 20 with scroll 3 would give cell 2 and character
            // 5.
            std::size_t at =
                st->scroll + static_cast<std::size_t>(std::max(
                                 0, static_cast<short>(LOWORD(lParam)) / pixels_per_cell_x));
            move_caret(h, *st, std::min(at, must(h).text.size()), false);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            // A double click selects the whole text, leaving the caret at its end.
            st->anchor = 0;
            move_caret(h, *st, must(h).text.size(), true);
            return 0;
        case WM_CHAR: {
            auto c = static_cast<unsigned char>(wParam);
            // Backspace is handled here as a character, while Delete is handled as a key press in
            // WM_KEYDOWN. Other control characters, such as Tab and Enter, are ignored.
            if (c == 8)
                erase(h, *st, true);
            else if (c >= 0x20 && c != 0x7F)
                type_char(h, *st, static_cast<char>(c));
            return 0;
        }
        case WM_KEYDOWN: {
            bool shift = GetKeyState(VK_SHIFT) < 0;
            std::size_t len = must(h).text.size();
            switch (wParam) {
                case VK_LEFT:
                    if (st->caret > 0) move_caret(h, *st, st->caret - 1, shift);
                    break;
                case VK_RIGHT:
                    if (st->caret < len) move_caret(h, *st, st->caret + 1, shift);
                    break;
                case VK_HOME:
                    move_caret(h, *st, 0, shift);
                    break;
                case VK_END:
                    move_caret(h, *st, len, shift);
                    break;
                case VK_DELETE:
                    erase(h, *st, false);
                    break;
            }
            return 0;
        }
        case EM_GETSEL:
            return MAKELONG(static_cast<WORD>(sel_first(*st)), static_cast<WORD>(sel_last(*st)));
        case EM_SETSEL: {
            std::size_t len = must(h).text.size();
            // Both ends are clamped to the text, so the selection can't point past it: with five
            // characters, 2 and 0xFFFF give anchor 2 and caret 5.
            st->anchor =
                std::min<std::size_t>(LOWORD(lParam) == 0xFFFF ? len : LOWORD(lParam), len);
            st->caret = end_of_range(HIWORD(lParam), len);
            place_caret(h, *st);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        case EM_REPLACESEL:
            // ES_READONLY stops typing and erasing, but not this message.
            replace_selection(h, *st, lParam ? reinterpret_cast<const char*>(lParam) : "");
            return 0;
        case EM_LIMITTEXT:
            // Zero asks for the largest limit. Text already longer than a new limit isn't cut; it
            // just leaves no room for more.
            st->limit = wParam ? wParam : 0xFFFF;
            return 0;
        case EM_GETMODIFY:
            return st->modified ? 1 : 0;
        case EM_SETMODIFY:
            st->modified = wParam != 0;
            return 0;
        case EM_SETPASSWORDCHAR:
            st->password = static_cast<char>(wParam);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case EM_LINELENGTH:
            return static_cast<LRESULT>(must(h).text.size());
        default:
            return DefWindowProc(h, msg, wParam, lParam);
    }
}

}  // namespace kvt::user
