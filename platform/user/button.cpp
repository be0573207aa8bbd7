// The button class: push buttons (default or not), radio buttons, check boxes, group boxes.
#include "state.h"

namespace kvt::user {

namespace {

struct ButtonState : ControlState {
    // Holds one of the three BST_ values; BM_SETCHECK keeps it in range, which the cycling in
    // click() and the bits of BM_GETSTATE rely on.
    UINT check = BST_UNCHECKED;
    bool pushed = false;
};

// Makes the state on first use. The cast is unchecked, so this may be called only for windows
// whose control state is a ButtonState. The shared pointer keeps the state alive for a caller
// whose window is destroyed meanwhile.
std::shared_ptr<ButtonState> state_of(HWND h) {
    Window* w = find(h);
    if (!w) return nullptr;
    if (!w->control) w->control = std::make_shared<ButtonState>();
    return std::static_pointer_cast<ButtonState>(w->control);
}

// A missing window gives 0, the same value as BS_PUSHBUTTON, so callers check that the window
// exists by other means.
DWORD kind_of(HWND h) {
    Window* w = find(h);
    return w ? (w->style & BS_TYPEMASK) : 0;
}

bool is_push(DWORD k) {
    return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_USERBUTTON;
}
bool is_radio(DWORD k) {
    return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
}
bool is_check(DWORD k) {
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}

// The automatic kinds change their own check before telling the parent.
void click(HWND h) {
    auto st = state_of(h);
    if (!st) return;
    DWORD k = kind_of(h);
    if (k == BS_AUTOCHECKBOX) {
        // Any check that is not zero, indeterminate included, turns off.
        SendMessage(h, BM_SETCHECK, st->check ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (k == BS_AUTO3STATE) {
        // Cycles 0, 1, 2, 0: unchecked, checked, indeterminate and back to unchecked.
        SendMessage(h, BM_SETCHECK, (st->check + 1) % 3, 0);
    } else if (k == BS_AUTORADIOBUTTON) {
        HWND parent = GetParent(h);
        HWND first = GetNextDlgGroupItem(parent, h, FALSE);
        // The group walk goes round in a circle, so it ends on returning to its first control, or
        // when there is none. Other kinds of control in the group are passed over.
        for (HWND g = first; g;) {
            if (g != h && class_name_of(g) == "button" && kind_of(g) == BS_AUTORADIOBUTTON)
                SendMessage(g, BM_SETCHECK, BST_UNCHECKED, 0);
            g = GetNextDlgGroupItem(parent, g, FALSE);
            if (g == first) break;
        }
        SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
    }
    // Sent last, so a parent that asks for the check gets the new one. The kinds that are not
    // automatic arrive here unchanged and leave the check to the parent.
    notify_parent(h, BN_CLICKED);
}

void paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    auto st = state_of(h);
    Window* w = find(h);
    if (!st || !w) {
        // BeginPaint needs its EndPaint even when there is nothing to draw.
        EndPaint(h, &ps);
        return;
    }
    RECT r;
    GetClientRect(h, &r);
    DWORD k = w->style & BS_TYPEMASK;
    bool enabled = !(w->style & WS_DISABLED);
    bool focused = GetFocus() == h;
    COLORREF face = parent_face(h);
    HBRUSH face_brush = CreateSolidBrush(face);
    FillRect(dc, &r, face_brush);
    DeleteObject(face_brush);
    SetBkColor(dc, face);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const std::string& text = w->text;
    if (k == BS_GROUPBOX) {
        draw_frame(dc, &r, GetSysColor(COLOR_WINDOWFRAME), FrameLines::Single);
        if (!text.empty()) {
            // Drawn after the frame, so the title covers part of the top line, starting one cell
            // in from the left corner.
            RECT title{pixels_per_cell_x, 0, r.right - pixels_per_cell_x, pixels_per_cell_y};
            DrawText(dc, text.c_str(), -1, &title, DT_LEFT | DT_SINGLELINE);
        }
    } else if (is_push(k)) {
        if (focused || st->pushed) {
            SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            // A system colour index plus one serves as a brush, by Windows convention; it is not
            // created here and must not be deleted.
            HBRUSH hi = static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
            FillRect(dc, &r, hi);
        }
        bool def = k == BS_DEFPUSHBUTTON;
        int y = (r.bottom - pixels_per_cell_y) / 2;
        TextOut(dc, 0, y, def ? "<" : "[", 1);
        TextOut(dc, r.right - pixels_per_cell_x, y, def ? ">" : "]", 1);
        // Leaves a cell free at each end so that the text does not overwrite the brackets.
        RECT inner{pixels_per_cell_x, 0, r.right - pixels_per_cell_x, r.bottom};
        DrawText(dc, text.c_str(), -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        int y = (r.bottom - pixels_per_cell_y) / 2;
        // Three blanks stay for a kind that is neither radio button nor check box, which keeps its
        // label in the same column.
        const char* mark = "   ";
        if (is_radio(k))
            mark = st->check ? "(\x95)" : "( )";
        else if (is_check(k))
            mark = st->check == BST_CHECKED ? "[X]" : st->check ? "[-]" : "[ ]";
        TextOut(dc, 0, y, mark, 3);
        // The colours change only after the mark is drawn, so focus highlights the label alone.
        if (focused) {
            SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        // Three cells for the mark and one blank put the label in the fifth cell.
        RECT label{4 * pixels_per_cell_x, 0, r.right, r.bottom};
        DrawText(dc, text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    EndPaint(h, &ps);
}

}  // namespace

LRESULT button_proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto st = state_of(h);
    if (!st) return 0;
    DWORD k = kind_of(h);
    switch (msg) {
        case WM_GETDLGCODE:
            if (k == BS_GROUPBOX) return DLGC_STATIC;
            if (is_radio(k)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (k == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (is_push(k)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        case WM_NCHITTEST:
            // Lets the mouse reach the controls that a group box surrounds.
            if (k == BS_GROUPBOX) return HTTRANSPARENT;
            return DefWindowProc(h, msg, wParam, lParam);
        case WM_PAINT:
            paint(h);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, because paint() fills the whole client area
            // itself.
            return 1;
        case WM_SETTEXT:
        case WM_ENABLE: {
            // The default handling comes first, so the repaint shows the new text or enabled
            // state.
            LRESULT r = DefWindowProc(h, msg, wParam, lParam);
            InvalidateRect(h, nullptr, TRUE);
            return r;
        }
        case WM_SETFOCUS:
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus cancels a press: the release that follows finds pushed cleared and
            // does not click.
            if (st->pushed) {
                st->pushed = false;
                if (GetCapture() == h) ReleaseCapture();
            }
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (k == BS_GROUPBOX) return 0;
            SetFocus(h);
            // Moving the focus runs other windows' handlers, which may destroy this button.
            if (!find(h)) return 0;
            // With the capture, a release outside the button still arrives here and ends the
            // press.
            SetCapture(h);
            st->pushed = true;
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_LBUTTONUP: {
            // Without the capture, the press did not begin here or was cancelled.
            if (GetCapture() != h) return 0;
            ReleaseCapture();
            bool was = st->pushed;
            st->pushed = false;
            InvalidateRect(h, nullptr, TRUE);
            RECT r;
            GetClientRect(h, &r);
            // Read as signed: a release one pixel left of the button arrives as 65535, becomes -1
            // and falls outside the rectangle, so there is no click.
            POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (was && PtInRect(&r, p)) click(h);
            return 0;
        }
        case WM_KEYDOWN:
            // Key repeat only sets pushed again; the click waits for the key to come up.
            if (wParam == VK_SPACE && k != BS_GROUPBOX) {
                st->pushed = true;
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        case WM_KEYUP:
            // A space pressed in another window and released here does not click.
            if (wParam == VK_SPACE && st->pushed) {
                st->pushed = false;
                InvalidateRect(h, nullptr, TRUE);
                click(h);
            }
            return 0;
        case WM_CHAR:
            return 0;
        case BM_GETCHECK:
            return (is_radio(k) || is_check(k)) ? st->check : 0;
        case BM_SETCHECK:
            if (is_radio(k) || is_check(k)) {
                // Values above 2 count as checked, and so does indeterminate for a kind with only
                // two states: 2 sent to a BS_CHECKBOX stores 1.
                UINT c = wParam > 2 ? BST_CHECKED : wParam;
                if (c == BST_INDETERMINATE && k != BS_3STATE && k != BS_AUTO3STATE) c = BST_CHECKED;
                if (c != st->check) {
                    st->check = c;
                    InvalidateRect(h, nullptr, TRUE);
                }
            }
            return 0;
        case BM_GETSTATE:
            // The check, 0 to 2, fills the low two bits, with 4 for pushed and 8 for focus: a
            // checked box with the focus gives 9.
            return static_cast<LRESULT>(st->check | (st->pushed ? 4u : 0u) |
                                        (GetFocus() == h ? 8u : 0u));
        case BM_SETSTATE:
            // Changes only the look; it takes no capture and never clicks.
            st->pushed = wParam != 0;
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case BM_SETSTYLE: {
            Window* w = find(h);
            // Replaces the type bits alone, so flags such as WS_DISABLED and the stored check
            // survive.
            w->style = (w->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        case BM_CLICK:
            // Clicks without a press or the capture; a disabled button ignores it.
            if (IsWindowEnabled(h)) click(h);
            return 0;
        default:
            return DefWindowProc(h, msg, wParam, lParam);
    }
}

}  // namespace kvt::user
