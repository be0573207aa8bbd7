// The handle, message-parameter and geometry types of the window system.
//
// Handles are 16-bit numbers into the window system's tables, as the programs' code expects.
// A message's wParam is 16 bits; lParam and a procedure's result are as wide as a pointer, so
// that the messages that carry a pointer in lParam (WM_CREATE, WM_SETTEXT, LB_ADDSTRING) can.
// LOWORD/HIWORD/MAKELONG still see the classic 32-bit layout of lParam.
#pragma once

#include <kvt/types.h>

#include <cstdint>

namespace kvt {

using HWND = WORD;
using HMENU = WORD;
using HACCEL = WORD;
using HCURSOR = WORD;
using HICON = WORD;
using HBRUSH = WORD;
using HDC = WORD;
using HGDIOBJ = WORD;
using HTASK = WORD;
using ATOM = WORD;

using WPARAM = WORD;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A colour as 0x00BBGGRR.
using COLORREF = DWORD;

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

constexpr WORD LOWORD(LPARAM l) {
    return static_cast<WORD>(static_cast<std::uint64_t>(l) & 0xFFFF);
}
constexpr WORD HIWORD(LPARAM l) {
    return static_cast<WORD>((static_cast<std::uint64_t>(l) >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELONG(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

struct POINT {
    int x = 0;
    int y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

// Pixel rectangles, right and bottom exclusive. A pixel is an eighth of a character cell across
// and a sixteenth of one down.
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

constexpr int pixels_per_cell_x = 8;
constexpr int pixels_per_cell_y = 16;

}  // namespace kvt
