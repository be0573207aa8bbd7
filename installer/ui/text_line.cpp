// "stext": a line of static text that repaints itself as soon as its text changes, for a
// dialog whose program is busy and takes no messages.
#include <kvt/installer_ui/progress.h>

namespace kvt::installer {

LRESULT FNTEXT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SETTEXT:
            DefWindowProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 0;  // the paint covers the whole client area
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            char text[128];
            const int length = GetWindowText(hwnd, text, sizeof text);
            RECT client;
            GetClientRect(hwnd, &client);
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            ExtTextOut(dc, 0, 0, ETO_OPAQUE, &client, text, static_cast<UINT>(length));
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

int ControlInit(HINSTANCE hPrevInstance, HINSTANCE hInstance) {
    if (hPrevInstance == 0) {
        WNDCLASS wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = FNTEXT;
        wc.hInstance = hInstance;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "stext";
        if (!RegisterClass(&wc)) return 0;
    }
    return 1;
}

}  // namespace kvt::installer
