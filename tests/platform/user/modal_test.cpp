// Modal loops: DialogBox and MessageBox, loops inside loops, owners disabled and restored, the
// active window the scripts act on, and the transcript lines.
#include "user_fixture.h"

namespace kvt::test {
namespace {

namespace am = automation;

// Runs modal calls on a shown frame and three dialog templates, and acts on them from inside their
// own loops. DialogBox and MessageBox return only when the box ends, so each test queues steps on
// the backend before the call; a loop that waits for input runs the next step, which looks at the
// active window and clicks or types. Steps are used up in queue order by whichever loop is
// waiting, so with nested dialogs their order has to follow the nesting. After the call the tests
// check the result, which windows are left and enabled, and the transcript.
class Modal : public UserTest {
  protected:
    HINSTANCE inst = 0;
    HWND frame = 0;
    void SetUp() override {
        // The base starts the window system, which must be running before the instance, class and
        // frame below are made.
        UserTest::SetUp();
        Resources r;
        r.dialogs.push_back(dialog("OUTER", {{101, "button", "Inner", 8, 8, 40, 8, WS_TABSTOP},
                                             {IDOK, "button", "OK", 8, 24, 40, 8, WS_TABSTOP}}));
        // This template is named by a number, the others by strings. Number names show up as text,
        // "7", in the transcript and in dialog_template_name.
        r.dialogs.push_back(dialog(7, {{IDOK, "button", "OK", 8, 8, 40, 8, WS_TABSTOP},
                                       {IDCANCEL, "button", "Cancel", 8, 24, 40, 8, WS_TABSTOP}}));
        r.dialogs.push_back(dialog("TOOLS",
                                   {{IDCANCEL, "button", "Close", 8, 8, 40, 8, WS_TABSTOP}},
                                   WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE));
        inst = instance(std::move(r));
        register_test_class("Frame", DefWindowProc);
        frame = CreateWindow("Frame", "Main", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT,
                             0, 0, 0, inst, nullptr);
        // The frame is created without WS_VISIBLE, so it has to be shown here to count as the
        // active window.
        ShowWindow(frame, SW_SHOWNORMAL);
    }
    // Clicks control `id` of the active window, as a script's click does.
    static void click(int id) {
        HWND c = am::find_control(am::active_window().hwnd, id);
        // A failed ASSERT leaves only this function, not the calling test. The loop then goes on
        // without a click and its next wait runs the following step or throws.
        ASSERT_NE(c, 0) << "no control " << id;
        am::click(c, POINT{4, 4}, false);
    }
};

TEST_F(Modal, ADialogInsideADialogRunsItsOwnLoopAndEachOwnerIsDisabledMeanwhile) {
    HWND outer = 0, inner = 0;
    // No path ends the inner dialog with -5, so finding it afterwards would mean the inner
    // DialogBox never returned.
    int inner_result = -5;
    backend.then_do([&] {
        auto a = am::active_window();
        EXPECT_EQ(a.kind, am::ActiveKind::ModalDialog);
        EXPECT_EQ(am::dialog_template_name(a.hwnd), "OUTER");
        EXPECT_FALSE(IsWindowEnabled(frame));
        outer = a.hwnd;
        click(101);
    });
    // Runs in the inner dialog's loop, since the outer one is by then held inside its WM_COMMAND
    // handler.
    backend.then_do([&] {
        auto a = am::active_window();
        EXPECT_EQ(am::dialog_template_name(a.hwnd), "7");
        EXPECT_FALSE(IsWindowEnabled(outer));  // the inner dialog's owner is the outer one
        EXPECT_FALSE(IsWindowEnabled(frame));
        inner = a.hwnd;
        click(IDCANCEL);
    });
    int result = DialogBox(inst, "OUTER", frame, [&](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
        if (m != WM_COMMAND) return FALSE;
        if (w == 101) {
            inner_result = DialogBox(inst, 7, d, [](HWND d2, UINT m2, WPARAM w2, LPARAM) -> BOOL {
                if (m2 == WM_COMMAND && (w2 == IDOK || w2 == IDCANCEL)) {
                    // The results differ from the button ids, so the test sees the value given to
                    // EndDialog: Cancel gives 7, not IDCANCEL.
                    EndDialog(d2, w2 == IDOK ? 6 : 7);
                    return TRUE;
                }
                return FALSE;
            });
            EXPECT_TRUE(IsWindowEnabled(d));  // back, and the outer loop goes on
            // Runs only after the inner DialogBox has returned, so "end 7 7" comes before "end
            // OUTER 3" in the transcript.
            EndDialog(d, 3);
        }
        return TRUE;
    });
    EXPECT_EQ(inner_result, 7);
    EXPECT_EQ(result, 3);
    EXPECT_FALSE(IsWindow(outer));
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(am::active_window().kind, am::ActiveKind::Frame);
    EXPECT_EQ(backend.transcript,
              (std::vector<std::string>{"dialog OUTER", "dialog 7", "end 7 7", "end OUTER 3"}));
}

TEST_F(Modal, TheInnerLoopCanEndTheOuterDialogToo) {
    HWND outer = 0;
    backend.then_do([&] { click(101); });
    backend.then_do([&] { click(IDOK); });
    int result = DialogBox(inst, "OUTER", frame, [&](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
        // Set on every message, so the handle is known well before the inner procedure needs it.
        outer = d;
        if (m == WM_COMMAND && w == 101)
            DialogBox(inst, 7, d, [&](HWND d2, UINT m2, WPARAM w2, LPARAM) -> BOOL {
                if (m2 == WM_COMMAND && w2 == IDOK) {
                    EndDialog(d2, 1);
                    // The outer dialog is ended while its own procedure is still inside the nested
                    // DialogBox. Its loop must notice once control is back there, without another
                    // wait: no step is left, so a wait would throw.
                    EndDialog(outer, 9);
                }
                return m2 == WM_COMMAND;
            });
        return m == WM_COMMAND;
    });
    EXPECT_EQ(result, 9);
    EXPECT_TRUE(backend.steps.empty());
}

TEST_F(Modal, AQuitMessageEndsTheModalLoopAndIsLeftForTheProgramsLoop) {
    backend.then_do([] { PostQuitMessage(4); });
    int result =
        DialogBox(inst, "OUTER", frame, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    // No EndDialog was called, so the result is 0. The quit code travels only in WM_QUIT, which
    // the loop must put back for GetMessage below.
    EXPECT_EQ(result, 0);
    MSG m;
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.wParam, 4);
}

TEST_F(Modal, DestroyingTheOwnerEndsItsDialog) {
    backend.then_do([&] { DestroyWindow(frame); });
    int result =
        DialogBox(inst, "OUTER", frame, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    EXPECT_EQ(result, 0);
    // The dialog went with its owner, so no window is left to be active.
    EXPECT_EQ(am::active_window().kind, am::ActiveKind::None);
}

TEST_F(Modal, AMessageBoxReturnsItsButtonAndIsTheActiveWindowWhileOpen) {
    struct Case {
        UINT style;
        std::function<void()> act;
        int want;
    };
    // The key cases capture this reference; the click cases need no capture because click() is
    // static.
    FakeBackend& b = backend;
    const Case cases[] = {
        {MB_OKCANCEL, [] { click(IDCANCEL); }, IDCANCEL},
        {MB_OKCANCEL, [] { click(IDOK); }, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, [&b] { b.key(Key::Enter); }, IDCANCEL},
        {MB_OK, [&b] { b.key(Key::Escape); }, IDOK},  // Esc in a box without Cancel means OK
        {MB_YESNO, [&b] { b.chr('n'); }, IDNO},       // a button's mnemonic
    };
    for (const auto& c : cases) {
        // Capturing the loop's case by reference is sound because MessageBox runs the step before
        // this pass ends. A key case adds another step from within this one, which works because
        // the backend takes a step off its queue before running it.
        backend.then_do([&] {
            auto a = am::active_window();
            EXPECT_EQ(a.kind, am::ActiveKind::MessageBox);
            // The line break comes back as a backslash and an "n", which keeps the text on one
            // line in the transcript too.
            EXPECT_EQ(am::message_box_text(a.hwnd), "Two\\nlines");
            EXPECT_EQ(window_text(a.hwnd), "Message 1");
            c.act();
        });
        // A key needs one more wait to arrive; a click is already posted.
        EXPECT_EQ(MessageBox(0, "Two\nlines", "Message 1", c.style), c.want) << c.style;
        // Drops any step the box did not use, so that it cannot reach the next case.
        backend.steps.clear();
    }
    EXPECT_EQ(backend.transcript.front(), "message Two\\nlines");
}

TEST_F(Modal, ASystemModalBoxKeepsEveryOtherWindowFromInputUntilItCloses) {
    HWND tools = CreateDialog(inst, "TOOLS", frame,
                              [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    ASSERT_NE(tools, 0);
    EXPECT_EQ(am::active_window().kind, am::ActiveKind::ModelessDialog);
    backend.then_do([&] {
        EXPECT_FALSE(IsWindowEnabled(frame));
        EXPECT_FALSE(IsWindowEnabled(tools));
        click(IDOK);
    });
    // The box has no owner, so ownership cannot explain the disabled windows; MB_SYSTEMMODAL does.
    EXPECT_EQ(MessageBox(0, "Debug 1", "Message 1", MB_OKCANCEL | MB_SYSTEMMODAL), IDOK);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_TRUE(IsWindowEnabled(tools));
    // The modeless dialog that was active before the box is active again, not the frame.
    EXPECT_EQ(am::active_window().hwnd, tools);
    DestroyWindow(tools);
    EXPECT_EQ(am::active_window().kind, am::ActiveKind::Frame);
}

TEST_F(Modal, AMissingTemplateGivesMinusOne) {
    EXPECT_EQ(
        DialogBox(inst, "NOSUCH", frame, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }),
        -1);
    // A dialog that could not be made writes no line, neither for a start nor for an end.
    EXPECT_TRUE(backend.transcript.empty());
}

}  // namespace
}  // namespace kvt::test
