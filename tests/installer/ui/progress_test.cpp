/*
 * Drives the copy progress dialog through its Pro functions and judges it by the painted screen,
 * the window state and the commands that reach the frame. The bar and text checks read the screen
 * surface without pumping messages, so they also need each setter to paint at once. Keyboard tests
 * instead put keys into the backend and run a message loop like a program's own. Each test gets a
 * new fixture, so open counts and bar state do not carry over.
 */
#include <gtest/gtest.h>

#include <kvt/automation.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <kvt/installer_ui/progress.h>
#include "progress_fixture.h"

using namespace kvt;
using namespace kvt::installer;

namespace {

class ProgressTest : public ::testing::Test {
  protected:
    test::ProgressFixture fx;

    // Offers each queued message to the dialog first, since IsDialogMessage turns keys such as Esc
    // into dialog commands. A message it has handled must not be dispatched again, hence the
    // continue. Returns once the queue is empty.
    void pump_dialog() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (IsDialogMessage(pro_dialog(), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // Strips the blanks around the percentage; a row of blanks gives an empty string.
    std::string bar_text() {
        // The percentage stands in the bar's first row (the text is centred on a 30-pixel bar).
        auto rows = fx.bar_rows();
        std::string t = rows.at(0);
        auto first = t.find_first_not_of(' ');
        auto last = t.find_last_not_of(' ');
        return first == std::string::npos ? "" : t.substr(first, last - first + 1);
    }
};

// A file that cannot be opened reads as an empty string, so a missing golden screen fails the
// comparison.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The golden screens: the whole surface with the dialog over an empty frame.
TEST_F(ProgressTest, BarPaintsAsTheGoldenScreensShowWithTheFillAndTextInTwoColours) {
    // The percentage is rounded down: 1 of 3 gives 33%. The same third of the bar's 45 columns
    // fills 15 cells.
    struct Case {
        const char* golden;
        WORD range;
        WORD position;
        const char* percent;
        int filled_cells;  // of the bar's columns, from the left
    } cases[] = {
        {"progress_0.txt", 100, 0, "0%", 0},
        {"progress_33.txt", 3, 1, "33%", 15},
        {"progress_100.txt", 90, 90, "100%", 45},
    };
    ASSERT_NE(ProOpen(fx.frame, 0), 0);
    ProSetText(4001, "Copying Disk Number #2");
    ProSetText(4003, "Copying A:\\KVT.EXE                ");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        ProSetBarRange(c.range);
        ProSetBarPos(c.position);
        EXPECT_EQ(bar_text(), c.percent);

        const auto path = std::filesystem::path(KVT_GOLDEN_DIR) / c.golden;
        const std::string screen = screen_surface().text();
        // With the variable set, the screen becomes the new golden file. The temporary stream
        // closes at the end of this statement, so the comparison below reads back the complete
        // file.
        if (std::getenv("KVT_UPDATE_GOLDEN")) std::ofstream(path) << screen;
        EXPECT_EQ(screen, read_text(path));

        // Filled cells: blue behind, white letters; empty cells the other way round.
        const CellRect bar = fx.bar_cells();
        for (int row = bar.rows.first; row < bar.rows.end; ++row)
            for (int col = bar.cols.first; col < bar.cols.end; ++col) {
                const Cell& cell = screen_surface().at(col, row);
                // Counts columns from the bar's left edge: at 33% offsets 0 to 14 are filled and
                // 15 onwards are empty.
                const bool filled = col - bar.cols.first < c.filled_cells;
                EXPECT_EQ(cell.bg, filled ? pro_blue : pro_white) << col << "," << row;
                // A blank cell shows no letter, so its foreground colour is not checked.
                if (cell.ch != U' ') {
                    EXPECT_EQ(cell.fg, filled ? pro_white : pro_blue);
                }
            }
    }
}

TEST_F(ProgressTest, RangeAndPositionEdgesAreClampedWhenPainted) {
    // In the wrapping case 65535 + 2 is 65537, which is stored as 1 in 16 bits, and 1 of 100
    // paints 1%. In the last case 50 + 50 is 100 of 200, so 50%.
    struct Case {
        WORD range;
        WORD position;
        WORD delta;
        const char* percent;
    } cases[] = {
        {0, 0, 0, "0%"},                             // range 0 counts as 1
        {0, 5, 0, "100%"},     {10, 11, 0, "100%"},  // past the range is full
        {100, 65535, 2, "1%"},                       // the stored position wraps at 16 bits
        {200, 50, 50, "50%"},
    };
    ASSERT_NE(ProOpen(fx.frame, 0), 0);
    for (const auto& c : cases) {
        ProSetBarRange(c.range);
        ProSetBarPos(c.position);
        // Cases with no delta test the position set by ProSetBarPos alone.
        if (c.delta) ProDeltaPos(c.delta);
        EXPECT_EQ(bar_text(), c.percent) << c.range << " " << c.position << " " << c.delta;
    }
}

TEST_F(ProgressTest, OpenCountKeepsOneDialogAndAReopenEmptiesTheBar) {
    HWND first = ProOpen(fx.frame, 0);
    ASSERT_NE(first, 0);
    EXPECT_EQ(automation::dialog_template_name(first), "400");
    ProSetBarRange(4);
    ProSetBarPos(4);
    EXPECT_EQ(bar_text(), "100%");
    // The second open returns the same window, puts the bar back to 0% and raises the count to 2,
    // so only the second close destroys the window.
    EXPECT_EQ(ProOpen(fx.frame, 0), first);
    EXPECT_EQ(bar_text(), "0%");
    EXPECT_EQ(pro_open_count(), 2);
    EXPECT_EQ(ProClose(), 1);
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(ProClose(), 1);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(pro_dialog(), 0);

    // Gone: every setter does nothing and says so.
    EXPECT_EQ(ProSetText(4003, "late"), 0);
    EXPECT_EQ(ProPrintf(4003, "%d", 1), 0);
    EXPECT_EQ(ProSetBarRange(3), 0);
    EXPECT_EQ(ProSetBarPos(1), 0);
    EXPECT_EQ(ProDeltaPos(1), 0);
}

TEST_F(ProgressTest, ASurplusCloseDoesNotKeepTheNextDialogOpenForEver) {
    // An abort closes the dialog and the flow then closes it once more.
    ASSERT_NE(ProOpen(fx.frame, 0), 0);
    ProClose();
    // Finds no dialog to close and must leave the count at 0, so that the next open is still
    // matched by a single close.
    ProClose();
    EXPECT_EQ(pro_open_count(), 0);
    HWND again = ProOpen(fx.frame, 0);
    ASSERT_NE(again, 0);
    ProClose();
    EXPECT_FALSE(IsWindow(again));
}

TEST_F(ProgressTest, TextLinesStartClearAndRepaintAtOnceWithoutMessages) {
    HWND d = ProOpen(fx.frame, 0);
    ASSERT_NE(d, 0);
    for (int id = 4001; id <= 4004; ++id) EXPECT_EQ(window_text(GetDlgItem(d, id)), "");
    // Searches the whole surface, captions included, so a "Text" painted anywhere fails this, even
    // when the controls' own strings are empty.
    EXPECT_EQ(screen_surface().text().find("Text"), std::string::npos);

    ProPrintf(4003, "Copying %s%s", "A:\\DATA.EXE", "");
    // No message has been taken since: the line painted itself.
    EXPECT_NE(screen_surface().text().find("Copying A:\\DATA.EXE"), std::string::npos);
    ProSetText(4003, "Error Copying File... A:\\X.EXE");
    const std::string screen = screen_surface().text();
    EXPECT_NE(screen.find("Error Copying File... A:\\X.EXE"), std::string::npos);
    EXPECT_EQ(screen.find("DATA.EXE"), std::string::npos);  // the old text is wiped
}

TEST_F(ProgressTest, DialogIsCentredAcrossAndAThirdDown) {
    HWND d = ProOpen(fx.frame, 0);
    RECT r;
    GetWindowRect(d, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - w) / 2);
    // A third of the spare height goes above the dialog: 300 spare rows of pixels would leave 100
    // above and 200 below.
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - h) / 3);
    // The dialog is modeless, so opening it must not disable its owner.
    EXPECT_TRUE(IsWindowEnabled(fx.frame));
}

TEST_F(ProgressTest, CancelEscAndCloseAskTheFrameToAbortEnterDoesNothing) {
    HWND d = ProOpen(fx.frame, 0);
    ASSERT_NE(d, 0);
    fx.ws.pump();
    // Drops whatever opening the dialog sent to the frame, so the counts below cover the three
    // ways to cancel and nothing else.
    fx.commands.clear();

    HWND button = GetDlgItem(d, IDCANCEL);
    automation::click(button, POINT{2, 2}, false);
    fx.ws.pump();
    EXPECT_EQ(fx.commands.size(), 1u) << "button";
    // Keys reach a modeless dialog through IsDialogMessage in the program's loop.
    fx.ws.backend.key_arrived(Key::Escape);
    pump_dialog();
    EXPECT_EQ(fx.commands.size(), 2u) << "Esc";
    SendMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    fx.ws.pump();
    // The button, Esc and the system menu's close must each send the frame the same command,
    // exactly once.
    EXPECT_EQ(fx.commands, (std::vector<WPARAM>{7, 7, 7}));
    EXPECT_TRUE(IsWindow(d));  // the dialog stays until the frame closes it

    fx.commands.clear();
    fx.ws.backend.key_arrived(Key::Enter);
    pump_dialog();
    EXPECT_TRUE(fx.commands.empty());
    EXPECT_TRUE(IsWindow(d));
}

}  // namespace
