// A frame window of a test program, with the copy progress dialog's resources and classes.
#pragma once

#include <kvt/user.h>

#include <string>
#include <vector>

#include <kvt/installer_ui/progress.h>
#include "support/fake_backend.h"

namespace kvt::test {

// Puts a frame window and the progress dialog's template into a fresh window system. The template
// goes into the resources before the instance is registered, and ControlInit and ProInit run
// before a test opens a dialog. Tests then read the painted bar and the frame's recorded commands.
class ProgressFixture {
  public:
    ProgressFixture() {
        Resources res;
        res.dialogs.push_back(installer::progress_dialog_template());
        instance = register_instance("KVTSETUP", res);
        WNDCLASS wc;
        // The procedure holds this object's address, so the fixture must stay where it was built
        // while the frame exists.
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COMMAND) commands.push_back(w);
            return DefWindowProc(h, m, w, l);
        };
        wc.hInstance = instance;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TestFrame";
        RegisterClass(&wc);
        frame = CreateWindow("TestFrame", "Setup", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, 0, 0,
                             instance, nullptr);
        ShowWindow(frame, SW_SHOWNORMAL);
        UpdateWindow(frame);
        installer::ControlInit(0, instance);
        installer::ProInit(0, instance);
        installer::ProSetFrame(frame);
    }
    // Opens are counted, so a dialog opened twice needs two closes; the loop runs until no dialog
    // is left.
    ~ProgressFixture() {
        while (installer::pro_dialog()) installer::ProClose();
        installer::ProSetFrame(0);
    }

    // The bar's rows on the screen, as text, between its left and right edges.
    std::vector<std::string> bar_rows() const {
        std::vector<std::string> rows;
        HWND bar = GetDlgItem(installer::pro_dialog(), installer::progress_bar_id);
        RECT r;
        GetWindowRect(bar, &r);
        // Cell ranges are half open: the end row and column lie just outside the bar.
        CellRect cells = cells_of(r);
        for (int row = cells.rows.first; row < cells.rows.end; ++row) {
            std::string text;
            for (int col = cells.cols.first; col < cells.cols.end; ++col)
                text += static_cast<char>(screen_surface().at(col, row).ch);
            rows.push_back(text);
        }
        return rows;
    }
    CellRect bar_cells() const {
        RECT r;
        GetWindowRect(GetDlgItem(installer::pro_dialog(), installer::progress_bar_id), &r);
        return cells_of(r);
    }

    // Declared first, so it is ready before the constructor's body runs and still there during the
    // destructor's.
    WindowSystemFixture ws;
    HINSTANCE instance = 0;
    HWND frame = 0;
    std::vector<WPARAM> commands;
};

}  // namespace kvt::test
