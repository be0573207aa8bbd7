// The demonstration's gauge: a custom control that paints itself through GDI.
#include <kvt/wsprintf.h>

#include "demo.h"

namespace demo {

using namespace kvt;

namespace {

// Byte offsets into the window's extra bytes: the words take bytes 0-1 and 2-3, which is why the
// class asks for 4. Each gauge thus keeps its own range and position.
constexpr int word_range = 0;
constexpr int word_position = 2;

LRESULT gauge_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case WM_CREATE:
            SetWindowWord(h, word_range, 100);
            SetWindowWord(h, word_position, 0);
            return 0;
        case WM_USER:
        case WM_USER + 2:
            SetWindowWord(h, msg == WM_USER ? word_range : word_position, w);
            // No erase is asked for, since painting covers the inside itself and an erase would
            // flicker.
            InvalidateRect(h, nullptr, FALSE);
            UpdateWindow(h);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT r;
            GetClientRect(h, &r);
            FrameRect(dc, &r, GetStockObject(BLACK_BRUSH));
            InflateRect(&r, -1, -1);
            DWORD range = GetWindowWord(h, word_range);
            DWORD position = GetWindowWord(h, word_position);
            // Guards the divisions below; clamping the position then keeps the percentage at 100
            // or less.
            if (range == 0) range = 1;
            if (position > range) position = range;
            // For a client width of 102, r.right is 101 after the shrink. Position 50 of 100 gives
            // 5050 / 100 = 50, plus 1 is 51; position 0 gives 1, the left edge, so the filled part
            // is empty.
            int split = static_cast<int>(position * static_cast<DWORD>(r.right) / range) + 1;
            char text[8];
            // The padding makes this four characters from "  0%" to "100%", the length passed to
            // the calls below.
            wsprintf(text, "%3d%%", static_cast<int>(position * 100 / range));
            DWORD extent = GetTextExtent(dc, text, 4);
            int x = (r.right - LOWORD(extent)) / 2, y = (r.bottom - HIWORD(extent)) / 2;
            RECT filled = r, empty = r;
            filled.right = split;
            empty.left = split;
            SetBkColor(dc, RGB(0, 0, 255));
            SetTextColor(dc, RGB(255, 255, 255));
            // The same text is drawn twice at one place, each time clipped to its part, so a digit
            // crossing the split changes colour midway.
            ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &filled, text, 4);
            SetBkColor(dc, RGB(255, 255, 255));
            SetTextColor(dc, RGB(0, 0, 255));
            ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &empty, text, 4);
            EndPaint(h, &ps);
            return 0;
        }
        default:
            return DefWindowProc(h, msg, w, l);
    }
}

}  // namespace

void register_gauge(HINSTANCE instance) {
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = gauge_proc;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "GAUGE";
    RegisterClass(&wc);
}

}  // namespace demo
