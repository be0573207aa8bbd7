// "PRO": the percentage bar of the copy progress dialog.
#include <kvt/installer_ui/progress.h>

#include <kvt/wsprintf.h>

namespace kvt::installer {

namespace {

// The bar's state lives in its window words.
constexpr int word_range = 0;
constexpr int word_position = 2;

// UpdateWindow paints at once instead of leaving WM_PAINT to the message loop, so the bar moves
// even while the program is busy and takes no messages.
void repaint_now(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

// Draws the percentage twice, clipped to each side of the split with the two colours swapped, so a
// digit that straddles the edge of the bar changes colour exactly there.
void paint_bar(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT inner;
    GetClientRect(hwnd, &inner);
    FrameRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&inner, -1, -1);

    DWORD range = GetWindowWord(hwnd, word_range);
    DWORD position = GetWindowWord(hwnd, word_position);
    // A zero range would divide by zero below. Both corrections touch only the local copies; the
    // stored words stay as they were set.
    if (range == 0) range = 1;
    if (position > range) position = range;

    const auto width = static_cast<DWORD>(inner.right);
    const auto height = static_cast<DWORD>(inner.bottom);
    // The inner rectangle starts at 1, hence the added 1: with inner.right 181, range 100 and
    // position 50 the split is 50 * 181 / 100 + 1 = 91. At position 0 it is 1, which leaves the
    // filled part empty.
    const auto split = static_cast<int>(position * width / range + 1);
    char text[8];
    // The value is 0 to 100 after the clamp, so the text is exactly four characters, such as "
    // 50%"; the drawing calls below pass that count.
    wsprintf(text, "%3d%%", static_cast<int>(position * 100 / range));

    const DWORD extent = GetTextExtent(dc, text, 4);
    const int x = static_cast<WORD>(static_cast<WORD>(width) - LOWORD(extent)) / 2;
    const int y = static_cast<WORD>(static_cast<WORD>(height) - HIWORD(extent)) / 2;

    RECT filled = inner;
    filled.right = split;
    RECT empty = inner;
    empty.left = split;

    SetBkColor(dc, pro_blue);
    SetTextColor(dc, pro_white);
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &filled, text, 4);
    SetBkColor(dc, pro_white);
    SetTextColor(dc, pro_blue);
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &empty, text, 4);
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT PROBARPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            SetWindowWord(hwnd, word_range, 100);
            SetWindowWord(hwnd, word_position, 0);
            return 0;
        case PRO_SETRANGE:
            SetWindowWord(hwnd, word_range, static_cast<WORD>(wParam));
            repaint_now(hwnd);
            return 0;
        case PRO_SETPOS:
            SetWindowWord(hwnd, word_position, static_cast<WORD>(wParam));
            repaint_now(hwnd);
            return 0;
        case PRO_DELTAPOS:
            // The position is a 16-bit word: advancing past 65535 wraps it.
            SetWindowWord(hwnd, word_position,
                          static_cast<WORD>(GetWindowWord(hwnd, word_position) + wParam));
            repaint_now(hwnd);
            return 0;
        case WM_PAINT:
            paint_bar(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

int register_progress_bar(HINSTANCE hPrevInstance, HINSTANCE hInstance) {
    if (hPrevInstance == 0) {
        WNDCLASS wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = PROBARPROC;
        wc.cbClsExtra = 0;
        // Room for the two 16-bit words at offsets 0 and 2 that hold the range and the position.
        wc.cbWndExtra = 4;
        wc.hInstance = hInstance;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "PRO";
        if (!RegisterClass(&wc)) return 0;
    }
    return 1;
}

}  // namespace kvt::installer
