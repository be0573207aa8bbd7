// The static class: text (left, centred, right), filled and framed rectangles.
#include "state.h"

namespace kvt::user {

// Draws the static control and answers its messages. static_proc hands WM_PAINT to paint, which
// fills the client area with the colour from parent_face and then adds a rectangle, a frame or
// text according to the type bits of the style. parent_face falls back to the window colour when
// the control, its parent or a colour for the parent's class brush cannot be found. What is drawn
// depends on the style and text held in the control's Window.
COLORREF parent_face(HWND control) {
    Window* w = find(control);
    Window* p = w ? find(w->parent) : nullptr;
    if (p && p->cls)
        if (auto c = brush_color(p->cls->background)) return *c;
    return GetSysColor(COLOR_WINDOW);
}

namespace {

void paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    Window* w = find(h);
    RECT r;
    GetClientRect(h, &r);
    DWORD type = w->style & SS_TYPEMASK;
    COLORREF face = parent_face(h);
    HBRUSH face_brush = CreateSolidBrush(face);
    FillRect(dc, &r, face_brush);
    DeleteObject(face_brush);
    switch (type) {
        case SS_BLACKRECT:
            FillRect(dc, &r, GetStockObject(BLACK_BRUSH));
            break;
        case SS_GRAYRECT:
            FillRect(dc, &r, GetStockObject(GRAY_BRUSH));
            break;
        case SS_WHITERECT:
            FillRect(dc, &r, GetStockObject(WHITE_BRUSH));
            break;
        case SS_BLACKFRAME:
            FrameRect(dc, &r, GetStockObject(BLACK_BRUSH));
            break;
        case SS_GRAYFRAME:
            FrameRect(dc, &r, GetStockObject(GRAY_BRUSH));
            break;
        case SS_WHITEFRAME:
            FrameRect(dc, &r, GetStockObject(WHITE_BRUSH));
            break;
        case SS_ICON:
            break;
        // A type without a case above is drawn as text, left-aligned and wrapped unless a test
        // below replaces the format. DT_NOPREFIX is added after those tests because each of them
        // assigns the whole format.
        default: {
            UINT format = DT_LEFT | DT_WORDBREAK;
            if (type == SS_CENTER) format = DT_CENTER | DT_WORDBREAK;
            if (type == SS_RIGHT) format = DT_RIGHT | DT_WORDBREAK;
            if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) format = DT_LEFT;
            if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
            SetBkColor(dc, face);
            SetTextColor(dc,
                         GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
            DrawText(dc, w->text.c_str(), -1, &r, format);
        }
    }
    EndPaint(h, &ps);
}

}  // namespace

LRESULT static_proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_NCHITTEST:
            // Mouse hits pass through to the window beneath.
            return HTTRANSPARENT;
        case WM_PAINT:
            paint(h);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, since paint fills the whole client area itself.
            return 1;
        case WM_SETTEXT:
        case WM_ENABLE: {
            LRESULT r = DefWindowProc(h, msg, wParam, lParam);
            // Comes after the default handling, so the repaint shows the new text or the new
            // enabled colour.
            InvalidateRect(h, nullptr, TRUE);
            return r;
        }
        default:
            return DefWindowProc(h, msg, wParam, lParam);
    }
}

}  // namespace kvt::user
