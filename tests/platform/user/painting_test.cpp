// Painting through the window system: each window paints only the cells it shows, uncovered
// cells are painted again, and a control can repaint at once outside the message loop.
#include "user_fixture.h"

namespace kvt::test {
namespace {

class Painting : public UserTest {
  protected:
    std::map<HWND, int> paints;
    void SetUp() override {
        UserTest::SetUp();
        backend.size = CellSize{20, 6};
        start_window_system(backend);
        // A window that fills its client with its first letter.
        register_test_class("Letter", [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
            ++paints[h];
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT r;
            GetClientRect(h, &r);
            std::string t = window_text(h);
            std::string line(static_cast<std::size_t>(r.right / 8 + 1), t.empty() ? '?' : t[0]);
            for (int y = 0; y < r.bottom; y += 16)
                TextOut(dc, 0, y, line.c_str(), static_cast<int>(line.size()));
            EndPaint(h, &ps);
            return 0;
        });
    }
    static std::string screen_row(int row) { return screen_surface().row_text(row); }
};

TEST_F(Painting, AWindowOnTopKeepsItsCellsAndUncoveredCellsArePaintedAgain) {
    HWND below =
        CreateWindow("Letter", "a", WS_POPUP | WS_VISIBLE, 0, 0, 160, 96, 0, 0, 0, nullptr);
    HWND above =
        CreateWindow("Letter", "b", WS_POPUP | WS_VISIBLE, 32, 16, 48, 32, 0, 0, 0, nullptr);
    paint_and_present();
    EXPECT_EQ(screen_row(0), "aaaaaaaaaaaaaaaaaaaa");
    EXPECT_EQ(screen_row(1), "aaaabbbbbbaaaaaaaaaa");
    EXPECT_EQ(screen_row(2), "aaaabbbbbbaaaaaaaaaa");
    InvalidateRect(below, nullptr, TRUE);  // the lower window paints again under the upper one
    paint_and_present();
    EXPECT_EQ(screen_row(1), "aaaabbbbbbaaaaaaaaaa");
    int before = paints[below];
    DestroyWindow(above);
    paint_and_present();
    EXPECT_EQ(paints[below], before + 1);
    EXPECT_EQ(screen_row(1), "aaaaaaaaaaaaaaaaaaaa");
}

TEST_F(Painting, ChildrenPaintInsideTheirParentsClientArea) {
    HWND parent =
        CreateWindow("Letter", "p", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 160, 96, 0, 0, 0, nullptr);
    CreateWindow("Letter", "c", WS_CHILD | WS_VISIBLE, 136, 16, 64, 16, parent, 1, 0, nullptr);
    paint_and_present();
    // The frame takes the outer ring of cells; the child is cut at the parent's client edge.
    EXPECT_EQ(screen_row(1), "\xe2\x94\x82pppppppppppppppppp\xe2\x94\x82");
    EXPECT_EQ(screen_row(2), "\xe2\x94\x82pppppppppppppppppc\xe2\x94\x82");
}

TEST_F(Painting, UpdateWindowPaintsAtOnceWithoutTheLoop) {
    HWND w = CreateWindow("Letter", "x", WS_POPUP | WS_VISIBLE, 0, 0, 32, 16, 0, 0, 0, nullptr);
    paint_and_present();
    int before = paints[w];
    SetWindowText(w, "y");
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(paints[w], before + 1);
    EXPECT_EQ(screen_row(0), "yyyy");
    UpdateWindow(w);  // nothing to paint: no WM_PAINT
    EXPECT_EQ(paints[w], before + 1);
    EXPECT_EQ(backend.waits, 0);
}

TEST_F(Painting, TheCaptionIsPaintedInTheFramesTopRow) {
    register_test_class("Plain", DefWindowProc);
    HWND w = CreateWindow("Plain", " Title ", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 160, 64, 0, 0,
                          0, nullptr);
    paint_and_present();
    EXPECT_EQ(
        screen_row(0),
        "\xe2\x94\x8c[x]\xe2\x94\x80\xe2\x94\x80 Title "
        "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x90");
    EXPECT_EQ(screen_surface().at(8, 0).bg, GetSysColor(COLOR_ACTIVECAPTION));
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client, (RECT{0, 0, 160 - 16, 64 - 32}));
}

TEST_F(Painting, AResizedScreenIsPaintedAgainAndADefaultSizedFrameFollowsIt) {
    HWND frame = CreateWindow("Letter", "f", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0,
                              CW_USEDEFAULT, 0, 0, 0, 0, nullptr);
    HWND placed =
        CreateWindow("Letter", "p", WS_POPUP | WS_VISIBLE, 8, 16, 16, 16, 0, 0, 0, nullptr);
    paint_and_present();
    backend.then(ResizeEvent{CellSize{30, 8}});
    WaitMessage();
    paint_and_present();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r, (RECT{0, 0, 240, 128}));
    GetWindowRect(placed, &r);
    EXPECT_EQ(r, (RECT{8, 16, 24, 32}));  // a window placed by its program stays put
    EXPECT_EQ(screen_row(1), "\xe2\x94\x82pp" + std::string(26, 'f') + "\xe2\x94\x82");
}

// A program busy in a loop shows progress by updating one window; what a window closed before
// the loop left uncovered is painted then too, and no ghost of it stays.
TEST_F(Painting, UpdatingOneWindowAlsoPaintsWhatAClosedWindowUncovered) {
    CreateWindow("Letter", "a", WS_POPUP | WS_VISIBLE, 0, 0, 160, 96, 0, 0, 0, nullptr);
    HWND prompt =
        CreateWindow("Letter", "d", WS_POPUP | WS_VISIBLE, 32, 16, 48, 32, 0, 0, 0, nullptr);
    paint_and_present();
    ASSERT_EQ(screen_row(1), "aaaaddddddaaaaaaaaaa");
    DestroyWindow(prompt);
    HWND progress =
        CreateWindow("Letter", "p", WS_POPUP | WS_VISIBLE, 96, 48, 48, 16, 0, 0, 0, nullptr);
    UpdateWindow(progress);  // no message is taken
    EXPECT_EQ(screen_row(1), "aaaaaaaaaaaaaaaaaaaa");
    EXPECT_EQ(screen_row(3), "aaaaaaaaaaaappppppaa");
}

}  // namespace
}  // namespace kvt::test
