/*
 * Checks the message box object through its setters and a real display on the test backend: its
 * defaults, the chaining of its setters, and which text and result a display gives.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <kvt/winsupport/test_mess.h>
#include "support/fake_backend.h"

using kvt::winsupport::TestMess;

namespace {

TEST(TestMess, FreshObjectShowsDebug1AsASystemModalOkCancelBox) {
    kvt::test::WindowSystemFixture ws;
    auto box = TestMess::create();
    EXPECT_EQ(box->hWnd(), 0);
    EXPECT_STREQ(box->debugText(), "Debug 1");
    EXPECT_STREQ(box->title(), "Message 1");
    EXPECT_EQ(box->boxstyle(), 0x1001u);

    // Queued before display(), which returns only with the button that closed the box.
    ws.backend.key_arrived(kvt::Key::Enter);
    EXPECT_EQ(box->display(), kvt::IDOK);
    ASSERT_FALSE(ws.backend.transcript.empty());
    EXPECT_EQ(ws.backend.transcript.back(), "message Debug 1");
}

TEST(TestMess, KeepsThePointerSoTheBufferAtDisplayTimeIsShown) {
    kvt::test::WindowSystemFixture ws;
    auto box = TestMess::create();
    char buffer[256] = "first";
    TestMess& same = box->debugText(buffer);
    EXPECT_EQ(&same, box.get());
    EXPECT_EQ(&box->hWnd(0).title("Message 1").boxstyle(0x1001), box.get());
    // Changed after the pointer was handed over: a copy taken by the setter would still show
    // "first".
    std::strcpy(buffer, "Conversion Finished");
    ws.backend.key_arrived(kvt::Key::Escape);  // Cancel closes it just as OK does
    EXPECT_EQ(box->display(), kvt::IDCANCEL);
    EXPECT_EQ(ws.backend.transcript.back(), "message Conversion Finished");
}

}  // namespace
