/*
 * Drives a frame window through the window system on a test backend and checks what reaches the
 * installed program. The fixture's SetUp installs a FrmwinProgram whose handler records each
 * message and whose hook functions count their calls, then creates, shows and focuses one frame.
 * The tests either send messages straight to the window or queue keys on the backend and pump them
 * through. They then compare the recorded calls, the help flag, the cursor and the backend's
 * transcript.
 */
#include <gtest/gtest.h>

#include <vector>

#include <kvt/winsupport/frmwin.h>
#include "support/fake_backend.h"

using kvt::winsupport::Frmwin;
using kvt::winsupport::FrmwinProgram;

namespace {

struct HookCalls {
    int set = 0, removed = 0;
};
HookCalls hook_calls;
void fake_set_hook() {
    ++hook_calls.set;
}
void fake_remove_hook() {
    ++hook_calls.removed;
}

class FrmwinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counters are global and outlive a fixture, so each test has to start them from zero.
        hook_calls = {};
        help_cursor = kvt::LoadCursor(0, kvt::IDC_WAIT);  // any cursor that is not the arrow
        FrmwinProgram p;
        p.instance = 1;
        p.command_handler = [this](Frmwin&, kvt::UINT m, kvt::WPARAM w, kvt::LPARAM) {
            calls.push_back({m, w});
            return 0;
        };
        // Stands in for a lookup by ordinal: 5 yields the setter, 6 the remover, any other number
        // null.
        p.help_hook = kvt::winsupport::HelpHook([](int ordinal) -> const void* {
            if (ordinal == 5) return reinterpret_cast<const void*>(&fake_set_hook);
            if (ordinal == 6) return reinterpret_cast<const void*>(&fake_remove_hook);
            return nullptr;
        });
        p.help_mode = &help_mode;
        p.help_cursor = &help_cursor;
        Frmwin::set_program(std::move(p));
        ASSERT_NE(Frmwin::register_icon_menu("FrmWndCls", "OrbanexIcon", nullptr), 0);
        frame = Frmwin::create("FrmWndCls");
        frame->showwin();
        kvt::SetFocus(frame->hWnd());
        // Drops whatever creation, showing and focusing recorded, so that a test sees just its own
        // messages.
        calls.clear();
    }
    // Runs before the members are destroyed, so the program that points at them is replaced while
    // they still exist.
    void TearDown() override { Frmwin::set_program({}); }

    std::vector<std::pair<kvt::UINT, kvt::WPARAM>> calls;
    bool help_mode = false;
    kvt::HCURSOR help_cursor = 0;
    kvt::test::WindowSystemFixture ws;
    Frmwin* frame = nullptr;
};

TEST_F(FrmwinTest, CreationInstallsTheHookAndFocusAndPrivateMessagesGoToTheHandler) {
    EXPECT_EQ(hook_calls.set, 1);
    for (kvt::UINT m : {kvt::WM_SETFOCUS, kvt::WM_KILLFOCUS, kvt::WM_COMMAND, kvt::WM_USER,
                        kvt::WM_USER + 1, kvt::WM_USER + 2}) {
        // Emptied for each message, so a size of 1 means exactly one delivery of this one.
        calls.clear();
        kvt::SendMessage(frame->hWnd(), m, 5, 0);
        ASSERT_EQ(calls.size(), 1u) << m;
        EXPECT_EQ(calls[0].first, m);
    }
}

TEST_F(FrmwinTest, F1OpensTheIndexShiftF1EntersHelpModeEscLeavesIt) {
    ws.backend.key_arrived(kvt::Key::F1);
    ws.pump();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<kvt::UINT, kvt::WPARAM>{kvt::WM_COMMAND, 20501}));
    EXPECT_FALSE(help_mode);

    calls.clear();
    ws.backend.key_arrived(kvt::Key::Escape);  // outside help mode: nothing
    ws.pump();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(help_mode);

    ws.backend.key_arrived(kvt::Key::F1, {.shift = true});
    ws.pump();
    EXPECT_TRUE(help_mode);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(kvt::GetCursor(), help_cursor);
    kvt::SendMessage(frame->hWnd(), kvt::WM_INITMENU, 0, 0);
    EXPECT_EQ(kvt::GetCursor(), help_cursor);

    ws.backend.key_arrived(kvt::Key::Escape);
    ws.pump();
    EXPECT_FALSE(help_mode);
    EXPECT_EQ(kvt::cursor_name(kvt::GetCursor()), "IDC_ARROW");
}

TEST_F(FrmwinTest, SetsizeTakesPositionAndSize) {
    // Left, top, width, height: the right edge becomes 10 + 110 = 120 and the bottom 20 + 220 =
    // 240.
    const short rect[4] = {10, 20, 110, 220};
    frame->setsize(rect);
    kvt::RECT r;
    kvt::GetWindowRect(frame->hWnd(), &r);
    EXPECT_EQ(r, (kvt::RECT{10, 20, 120, 240}));
}

TEST_F(FrmwinTest, DestroyRemovesTheHookClosesHelpAndQuits) {
    kvt::SendMessage(frame->hWnd(), kvt::WM_DESTROY, 0, 0);
    EXPECT_EQ(hook_calls.removed, 1);
    ASSERT_FALSE(ws.backend.transcript.empty());
    EXPECT_EQ(ws.backend.transcript.back(), "help ORBANEX.HLP 2 0");
    EXPECT_TRUE(ws.pump());
}

}  // namespace
