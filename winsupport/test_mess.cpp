/*
 * Collects owner, text, caption and style through chainable setters, then passes them to
 * MessageBox when display() runs.
 */
#include <kvt/winsupport/test_mess.h>

namespace kvt::winsupport {

namespace {
constexpr const char* default_text = "Debug 1";
constexpr const char* default_title = "Message 1";
constexpr UINT default_style = MB_SYSTEMMODAL | MB_OKCANCEL;
}  // namespace

std::unique_ptr<TestMess> TestMess::create() {
    // std::make_unique cannot reach the private constructor, so a member has to call new itself.
    std::unique_ptr<TestMess> box(new TestMess);
    box->hWnd(0).debugText(default_text).title(default_title).boxstyle(default_style);
    return box;
}

TestMess& TestMess::hWnd(HWND owner) {
    hWnd_ = owner;
    return *this;
}
TestMess& TestMess::debugText(const char* text) {
    debugText_ = text;
    return *this;
}
TestMess& TestMess::title(const char* caption) {
    // The caption is also held by pointer, so it must stay valid until the last display() returns.
    title_ = caption;
    return *this;
}
TestMess& TestMess::boxstyle(UINT style) {
    boxstyle_ = style;
    return *this;
}

int TestMess::display() const {
    return MessageBox(hWnd_, debugText_, title_, boxstyle_);
}

}  // namespace kvt::winsupport
