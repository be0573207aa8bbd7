/*
 * Tests Frame against a fake window system: which messages reach the command handler, how a new
 * size is passed on, and what destroying or freeing a frame does. The fixture installs a handler
 * that records its calls, and registers the icon and menu for instance 1 before a test creates a
 * frame with that number.
 */
#include <gtest/gtest.h>

#include <kvt/kernel.h>

#include <vector>

#include <kvt/winsupport/frame.h>
#include "support/fake_backend.h"

using kvt::winsupport::Frame;

namespace {

struct Call {
    kvt::UINT message;
    kvt::WPARAM wParam;
};

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The result 7 is a marker: seeing it come back from SendMessage proves that the handler's
        // answer is passed on.
        Frame::set_command_handler([this](kvt::HWND, kvt::UINT m, kvt::WPARAM w, kvt::LPARAM) {
            calls.push_back({m, w});
            return 7;
        });
        ASSERT_NE(Frame::register_icon_menu(1, "KVTIcon", nullptr), 0);
    }
    // The handler is set on the class and captures this fixture, so it must be gone before the
    // fixture is.
    void TearDown() override { Frame::set_command_handler(nullptr); }
    kvt::test::WindowSystemFixture ws;
    std::vector<Call> calls;
};

TEST_F(FrameTest, RoutesCommandsAndPrivateMessagesSwallowsSizeAndMove) {
    Frame* frame = Frame::create(1);
    const kvt::HWND h = frame->handle();
    ASSERT_NE(h, 0);
    EXPECT_TRUE(calls.empty());  // creation messages never reach the handler
    EXPECT_EQ(kvt::GetWindowWord(h, 2), 1);

    struct Case {
        kvt::UINT message;
        bool to_handler;
    } cases[] = {
        {kvt::WM_COMMAND, true},   {kvt::WM_USER, true},  {kvt::WM_USER + 1, true},
        {kvt::WM_USER + 2, false}, {kvt::WM_SIZE, false}, {kvt::WM_MOVE, false},
    };
    for (const auto& tc : cases) {
        // Starts each case with an empty record, so the count belongs to one message.
        calls.clear();
        kvt::LRESULT r = kvt::SendMessage(h, tc.message, 300, 0);
        EXPECT_EQ(calls.size(), tc.to_handler ? 1u : 0u) << tc.message;
        if (tc.to_handler) {
            EXPECT_EQ(r, 7);
            EXPECT_EQ(calls[0].message, tc.message);
        }
    }
}

TEST_F(FrameTest, AWindowWhoseObjectIsNotSetYetGoesToDefWindowProc) {
    // The window is made directly, not through Frame::create, so no Frame belongs to it.
    // WM_COMMAND would otherwise reach the handler.
    kvt::HWND bare = kvt::CreateWindow(Frame::class_name, "", 0, 0, 0, 100, 100, 0, 0, 1, nullptr);
    ASSERT_NE(bare, 0);
    Frame::FRMWNDPROC(bare, kvt::WM_COMMAND, 100, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(FrameTest, DestroyBeepsAndQuits) {
    Frame* frame = Frame::create(1);
    const int beeps = kvt::beep_count();
    kvt::DestroyWindow(frame->handle());
    EXPECT_EQ(kvt::beep_count(), beeps + 1);
    EXPECT_TRUE(ws.pump());
}

class CountingDependent : public kvt::winsupport::FrameDependent {
  public:
    void setsize() override { ++count; }
    int count = 0;
};

TEST_F(FrameTest, SetsizeTakesARectangleAndTellsTheDependents) {
    Frame* frame = Frame::create(1);
    // Left, top, right and bottom, not a width and height.
    const short rect[4] = {10, 20, 110, 220};
    frame->setsize(rect);  // no dependents: nothing is told
    kvt::RECT r;
    kvt::GetWindowRect(frame->handle(), &r);
    EXPECT_EQ(r, (kvt::RECT{10, 20, 110, 220}));
    CountingDependent a, b;
    // The frame is given addresses of local objects, so both must outlive the last setsize call.
    frame->dependents().push_back(&a);
    frame->dependents().push_back(&b);
    frame->setsize(rect);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 1);
}

TEST_F(FrameTest, FreeRunsTheDestroyHandlingButKeepsTheWindow) {
    Frame* frame = Frame::create(1);
    // The handle is taken first, because the window outlives its link to the frame: of_window
    // finds nothing for it afterwards.
    const kvt::HWND h = frame->handle();
    const int beeps = kvt::beep_count();
    frame->free();
    EXPECT_EQ(kvt::beep_count(), beeps + 1);
    EXPECT_TRUE(kvt::IsWindow(h));
    EXPECT_EQ(Frame::of_window(h), nullptr);
}

}  // namespace
