// A fresh window system on a fake backend for each test.
#pragma once

#include <kvt/automation.h>
#include <kvt/user.h>

#include <gtest/gtest.h>

#include "support/fake_backend.h"

namespace kvt::test {

class UserTest : public ::testing::Test {
  protected:
    FakeBackend backend;
    void SetUp() override { start_window_system(backend); }
    void TearDown() override { stop_window_system(); }

    // An instance with these resources.
    static HINSTANCE instance(Resources r) { return register_instance("TEST", std::move(r)); }
};

// The characters a window shows on its first row of cells, after everything is painted.
inline std::string shown(HWND h, int row = 0) {
    paint_and_present();
    RECT r;
    GetWindowRect(h, &r);
    CellRect cells = cells_of(r);
    std::string out;
    for (int c = cells.cols.first; c < cells.cols.end; ++c) {
        char32_t ch = screen_surface().at(c, cells.rows.first + row).ch;
        out += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    return out;
}

// A plain popup-with-frame dialog template.
inline DialogTemplate dialog(ResName name, std::vector<DialogItemTemplate> items,
                             DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME) {
    return DialogTemplate(std::move(name), "Test", style, 10, 10, 160, 100, std::move(items));
}

// What a dialog procedure heard: "WM_COMMAND 101 0" per command, in order.
struct Commands {
    std::vector<std::string> seen;
    void add(WPARAM id, LPARAM l) {
        seen.push_back(std::to_string(id) + " " + std::to_string(HIWORD(l)));
    }
};

}  // namespace kvt::test
