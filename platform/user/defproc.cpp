// What a window does with a message its procedure passes on, and the built-in classes.
#include "state.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kvt::user {

namespace {

// Gives the default answer to each message a window procedure passes on, and registers the
// built-in classes. A mouse position becomes a hit code, tested from the client area outwards to
// the border, and a later press in the frame brings that code back in wParam to open a menu, drag
// or close. Keyboard and mouse closing both go through WM_SYSCOMMAND and then WM_CLOSE, so a
// window's procedure can step in at either stage before DestroyWindow.
int hit_test(const Window& w, POINT p) {
    RECT r = screen_rect(w);
    if (!PtInRect(&r, p)) return HTNOWHERE;
    RECT client = client_screen_rect(w);
    if (PtInRect(&client, p)) return HTCLIENT;
    Insets in = nonclient_insets(w);
    if (in.menu_top >= 0 && p.y >= r.top + in.menu_top &&
        p.y < r.top + in.menu_top + pixels_per_cell_y)
        return HTMENU;
    if (in.top > 0 && p.y < r.top + pixels_per_cell_y) {
        if ((w.style & WS_SYSMENU) && p.x >= r.left + pixels_per_cell_x &&
            p.x < r.left + 4 * pixels_per_cell_x)
            return HTSYSMENU;
        // WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be present; a plain
        // border would pass a simple nonzero test.
        return (w.style & WS_CAPTION) == WS_CAPTION ? HTCAPTION : HTBORDER;
    }
    return HTBORDER;
}

// The point is in screen pixels, so the layout's columns are compared as screen columns; col_end
// is exclusive. A press between items does nothing.
void click_menu_bar(HWND hwnd, POINT p) {
    Window* w = find(hwnd);
    if (!w) return;
    int col = p.x / pixels_per_cell_x;
    for (auto& item : menu_bar_layout(*w))
        if (col >= item.col_first && col < item.col_end) {
            track_menu(hwnd, item.index, true);
            return;
        }
}

}  // namespace

// A repeated call changes nothing, since RegisterClass refuses names already present.
void make_builtin_classes() {
    auto add = [](const char* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH bg,
                  int extra) {
        WNDCLASS wc;
        wc.style = style;
        wc.lpfnWndProc = std::move(proc);
        wc.hCursor = cursor;
        wc.hbrBackground = bg;
        wc.cbWndExtra = extra;
        wc.lpszClassName = name;
        RegisterClass(&wc);
    };
    HCURSOR arrow = standard_cursor(IDC_ARROW);
    add("button", button_proc, CS_DBLCLKS, arrow, 0, 0);
    add("static", static_proc, 0, arrow, 0, 0);
    add("edit", edit_proc, CS_DBLCLKS, standard_cursor(IDC_IBEAM), 0, 0);
    add("listbox", listbox_proc, CS_DBLCLKS, arrow, 0, 0);
    // A class background may be a system colour number plus one, which keeps colour 0 apart from
    // "no brush".
    add("#32770", dialog_class_proc, CS_SAVEBITS, arrow, static_cast<HBRUSH>(COLOR_BTNFACE + 1), 0);
    add("#32768", menu_popup_proc, CS_SAVEBITS, arrow, static_cast<HBRUSH>(COLOR_MENU + 1), 0);
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            w->text = cs && cs->lpszName ? cs->lpszName : "";
            return TRUE;
        }
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            w->nc_invalid = true;
            return TRUE;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam counts the terminator. Zero was turned away above, so the subtraction cannot
            // wrap.
            auto n = std::min<std::size_t>(w->text.size(), wParam - 1u);
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Even with nothing to draw, this pair must run to validate the window, or WM_PAINT
            // would stay due.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH bg = w->cls ? w->cls->background : 0;
            // Returning 0 reports that the background was not erased.
            if (!brush_color(bg)) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(static_cast<HDC>(wParam), &r, bg);
            return 1;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are not part of the command, so 0xF063 still counts as 0xF060,
            // SC_CLOSE.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    return 0;
                case SC_KEYMENU:
                    // With a menu, lParam 0 starts at the first item and any other value is taken
                    // as the letter to look for.
                    if (!GetMenu(hwnd)) {
                        MessageBeep(0);
                    } else if (lParam == 0) {
                        track_menu(hwnd, 0, false);
                    } else {
                        menu_key(hwnd, static_cast<char>(lParam));
                    }
                    return 0;
            }
            return 0;
        case WM_SYSKEYDOWN: {
            HWND top = top_level_of(hwnd);
            // Bit 29 is set while Alt is down: F4 needs it, F10 must come without it.
            bool alt = (lParam >> 29) & 1;
            if (wParam == VK_F4 && alt) SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            if (wParam == VK_F10 && !alt) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        }
        case WM_SYSCHAR: {
            int c = static_cast<unsigned char>(wParam);
            // The letter goes to the top-level window in lower case, where SC_KEYMENU looks for
            // the menu.
            if (((lParam >> 29) & 1) && std::isalnum(c))
                SendMessage(top_level_of(hwnd), WM_SYSCOMMAND, SC_KEYMENU, std::tolower(c));
            return 0;
        }
        case WM_SETCURSOR:
            // The parent is asked first, and through this same case its own parent before it, so
            // the outermost window can override the cursor. The call may destroy this window,
            // hence the fresh lookups afterwards.
            if (w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
            if (!find(hwnd)) return FALSE;
            if (LOWORD(lParam) == HTCLIENT && must(hwnd).cls && must(hwnd).cls->cursor) {
                SetCursor(must(hwnd).cls->cursor);
                return TRUE;
            }
            return FALSE;
        case WM_NCHITTEST:
            // The words are read as signed, so 0xFFFE is -2, a point left of or above the screen
            // origin.
            return hit_test(
                *w, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        case WM_NCLBUTTONDOWN: {
            POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (wParam == HTMENU) click_menu_bar(hwnd, p);
            if (wParam == HTCAPTION) drag_window(hwnd, p);
            if (wParam == HTSYSMENU) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        case WM_ACTIVATE:
            // Focus already inside the window is left where it is; otherwise activation would pull
            // it away from a child control.
            if (wParam != WA_INACTIVE && !w->parent && !is_descendant(hwnd, sys().focus))
                SetFocus(hwnd);
            return 0;
        case WM_MOUSEACTIVATE:
            // The value 1 is MA_ACTIVATE: activate the window and still deliver the click.
            return 1;
        default:
            return 0;
    }
}

}  // namespace kvt
