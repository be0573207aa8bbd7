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

struct Item {
    std::string text;
    LPARAM data = 0;
    bool selected = false;
};

struct ListState : ControlState {
    std::vector<Item> items;
    int top = 0;
    int caret = 0;
    int current = -1;  // the selected item of a single-selection list
    bool tracking = false;
};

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
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = std::toupper(static_cast<unsigned char>(a[i]));
        int y = std::toupper(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && same_text(text.substr(0, prefix.size()), prefix);
}

int rows_shown(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return std::max(1, (r.bottom + pixels_per_cell_y / 2 - 1) / pixels_per_cell_y);
}

void redraw(HWND h) {
    InvalidateRect(h, nullptr, TRUE);
}

void show_item(HWND h, ListState& s, int index) {
    int rows = rows_shown(h);
    if (index < s.top) s.top = index;
    if (index >= s.top + rows) s.top = index - rows + 1;
    s.top = std::clamp(s.top, 0, std::max(0, count(s) - 1));
}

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
    if (index < 0 || index > count(s)) index = count(s);
    s.items.insert(s.items.begin() + index, Item{std::move(text)});
    if (s.current >= index) ++s.current;
    if (s.caret >= index && count(s) > 1) ++s.caret;
    redraw(h);
    return index;
}

int item_at(HWND h, ListState& s, LPARAM lParam) {
    int y = static_cast<short>(HIWORD(lParam));
    if (y < 0) return -1;
    int index = s.top + y / pixels_per_cell_y;
    (void)h;
    return index < count(s) ? index : -1;
}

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
        ExtTextOut(dc, pixels_per_cell_x, row.top, ETO_CLIPPED, &row, it.text.data(),
                   static_cast<UINT>(it.text.size()));
    }
    // Marks at the right edge tell that the list goes on above or below.
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    int right = r.right - pixels_per_cell_x;
    if (s->top > 0) TextOut(dc, right, 0, "^", 1);
    if (s->top + rows < count(*s)) TextOut(dc, right, (rows - 1) * pixels_per_cell_y, "v", 1);
    EndPaint(h, &ps);
}

LRESULT copy_text(const ListState& s, WPARAM index, LPARAM buffer) {
    if (index >= s.items.size() || !buffer) return LB_ERR;
    const std::string& t = s.items[index].text;
    std::memcpy(reinterpret_cast<char*>(buffer), t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
}

LRESULT find_item(const ListState& s, WPARAM start, LPARAM text, bool exact) {
    if (!text) return LB_ERR;
    std::string_view want(reinterpret_cast<const char*>(text));
    int n = count(s);
    int from = static_cast<short>(start);
    for (int k = 1; k <= n; ++k) {
        int i = ((from < 0 ? -1 : from) + k) % n;
        const std::string& t = s.items[static_cast<std::size_t>(i)].text;
        if (exact ? same_text(t, want) : starts_with(t, want)) return i;
    }
    return LB_ERR;
}

}  // namespace

LRESULT listbox_proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto s = state_of(h);
    if (!s) return 0;
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_PAINT:
            paint(h);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_ENABLE:
            redraw(h);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            redraw(h);
            if (notifying(h)) notify_parent(h, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(h);
            if (!find(h)) return 0;
            RECT r;
            GetClientRect(h, &r);
            int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
            int rows = rows_shown(h);
            if (x >= r.right - pixels_per_cell_x) {  // the scroll marks
                if (y < pixels_per_cell_y && s->top > 0) {
                    s->top = std::max(0, s->top - rows);
                    redraw(h);
                    return 0;
                }
                if (y >= (rows - 1) * pixels_per_cell_y && s->top + rows < count(*s)) {
                    s->top = std::min(count(*s) - 1, s->top + rows);
                    redraw(h);
                    return 0;
                }
            }
            int i = item_at(h, *s, lParam);
            if (i < 0) return 0;
            if (multiple(h)) {
                auto& it = s->items[static_cast<std::size_t>(i)];
                it.selected = !it.selected;
                s->caret = i;
                redraw(h);
            } else {
                select_single(h, *s, i);
            }
            s->tracking = true;
            SetCapture(h);
            return 0;
        }
        case WM_LBUTTONUP:
            if (!s->tracking) return 0;
            s->tracking = false;
            if (GetCapture() == h) ReleaseCapture();
            if (notifying(h)) notify_parent(h, LBN_SELCHANGE);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (notifying(h) && item_at(h, *s, lParam) >= 0) notify_parent(h, LBN_DBLCLK);
            return 0;
        case WM_KEYDOWN: {
            int rows = rows_shown(h);
            switch (wParam) {
                case VK_UP:
                    caret_to(h, *s, s->caret - 1);
                    break;
                case VK_DOWN:
                    caret_to(h, *s, s->caret + (s->current < 0 && !multiple(h) ? 0 : 1));
                    break;
                case VK_HOME:
                    caret_to(h, *s, 0);
                    break;
                case VK_END:
                    caret_to(h, *s, count(*s) - 1);
                    break;
                case VK_PRIOR:
                    caret_to(h, *s, s->caret - rows + 1);
                    break;
                case VK_NEXT:
                    caret_to(h, *s, s->caret + rows - 1);
                    break;
                case VK_SPACE:
                    if (multiple(h) && s->caret < count(*s)) {
                        auto& it = s->items[static_cast<std::size_t>(s->caret)];
                        it.selected = !it.selected;
                        redraw(h);
                        if (notifying(h)) notify_parent(h, LBN_SELCHANGE);
                    }
                    break;
            }
            return 0;
        }
        case WM_CHAR: {
            char c = static_cast<char>(wParam);
            if (static_cast<unsigned char>(c) <= ' ') return 0;
            char prefix[2] = {c, 0};
            LRESULT i = find_item(*s, static_cast<WPARAM>(s->caret),
                                  reinterpret_cast<LPARAM>(prefix), false);
            if (i != LB_ERR) caret_to(h, *s, static_cast<int>(i));
            return 0;
        }
        case LB_ADDSTRING: {
            std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            int at = count(*s);
            if (must(h).style & LBS_SORT) {
                auto it = std::upper_bound(s->items.begin(), s->items.end(), text,
                                           [](const std::string& t, const Item& i) {
                                               return compare_items(t, i.text) < 0;
                                           });
                at = static_cast<int>(it - s->items.begin());
            }
            return insert_at(h, *s, at, std::move(text));
        }
        case LB_INSERTSTRING:
            return insert_at(h, *s, static_cast<short>(wParam),
                             lParam ? reinterpret_cast<const char*>(lParam) : "");
        case LB_DELETESTRING: {
            if (wParam >= s->items.size()) return LB_ERR;
            int i = wParam;
            s->items.erase(s->items.begin() + i);
            if (s->current == i) s->current = -1;
            if (s->current > i) --s->current;
            if (s->caret >= count(*s)) s->caret = std::max(0, count(*s) - 1);
            if (s->top >= count(*s)) s->top = std::max(0, count(*s) - 1);
            redraw(h);
            return count(*s);
        }
        case LB_RESETCONTENT:
            s->items.clear();
            s->top = s->caret = 0;
            s->current = -1;
            redraw(h);
            return 0;
        case LB_GETCOUNT:
            return count(*s);
        case LB_GETTEXT:
            return copy_text(*s, wParam, lParam);
        case LB_GETTEXTLEN:
            return wParam < s->items.size() ? static_cast<LRESULT>(s->items[wParam].text.size())
                                            : LB_ERR;
        case LB_SETCURSEL: {
            int i = static_cast<short>(wParam);
            if (multiple(h)) return LB_ERR;
            select_single(h, *s, i >= 0 && i < count(*s) ? i : -1);
            return i >= 0 && i < count(*s) ? i : LB_ERR;
        }
        case LB_GETCURSEL:
            if (multiple(h)) return count(*s) ? s->caret : LB_ERR;
            return s->current >= 0 ? s->current : LB_ERR;
        case LB_SETSEL: {
            if (!multiple(h)) return LB_ERR;
            int i = static_cast<int>(static_cast<short>(LOWORD(lParam)));
            if (i == -1) {
                for (auto& it : s->items) it.selected = wParam != 0;
            } else if (i >= 0 && i < count(*s)) {
                s->items[static_cast<std::size_t>(i)].selected = wParam != 0;
                s->caret = i;
            } else {
                return LB_ERR;
            }
            redraw(h);
            return 0;
        }
        case LB_GETSEL:
            return wParam < s->items.size() ? (s->items[wParam].selected ? 1 : 0) : LB_ERR;
        case LB_GETSELCOUNT:
            if (!multiple(h)) return LB_ERR;
            return std::count_if(s->items.begin(), s->items.end(),
                                 [](const Item& i) { return i.selected; });
        case LB_GETSELITEMS: {
            if (!multiple(h) || !lParam) return LB_ERR;
            auto* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            for (int i = 0; i < count(*s) && n < static_cast<int>(wParam); ++i)
                if (s->items[static_cast<std::size_t>(i)].selected) out[n++] = i;
            return n;
        }
        case LB_FINDSTRING:
            return find_item(*s, wParam, lParam, false);
        case LB_FINDSTRINGEXACT:
            return find_item(*s, wParam, lParam, true);
        case LB_SELECTSTRING: {
            LRESULT i = find_item(*s, wParam, lParam, false);
            if (i != LB_ERR && !multiple(h)) select_single(h, *s, static_cast<int>(i));
            return i;
        }
        case LB_GETTOPINDEX:
            return s->top;
        case LB_SETTOPINDEX:
            if (wParam >= s->items.size() && wParam != 0) return LB_ERR;
            s->top = wParam;
            redraw(h);
            return 0;
        case LB_GETCARETINDEX:
            return s->caret;
        case LB_SETCARETINDEX:
            if (wParam >= s->items.size()) return LB_ERR;
            s->caret = wParam;
            show_item(h, *s, s->caret);
            redraw(h);
            return 0;
        case LB_GETITEMDATA:
            return wParam < s->items.size() ? s->items[wParam].data : LB_ERR;
        case LB_SETITEMDATA:
            if (wParam >= s->items.size()) return LB_ERR;
            s->items[wParam].data = lParam;
            return 0;
        case LB_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r || wParam >= s->items.size()) return LB_ERR;
            RECT c;
            GetClientRect(h, &c);
            int row = static_cast<int>(wParam) - s->top;
            *r = RECT{0, row * pixels_per_cell_y, c.right, (row + 1) * pixels_per_cell_y};
            return 0;
        }
        default:
            return DefWindowProc(h, msg, wParam, lParam);
    }
}

}  // namespace kvt::user

namespace kvt {

std::string list_box_text(HWND list, int index) {
    LRESULT n = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0 || index < 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(out.data()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace kvt
