// The message box object: every message of both programs goes through the one object that each
// program makes at start-up. It keeps the caller's text pointer, not a copy, so what the buffer
// holds when display() runs is what is shown.
#pragma once

#include <kvt/user.h>

#include <memory>

namespace kvt::winsupport {

class TestMess {
  public:
    // A new object with no owner, the text "Debug 1", the caption "Message 1", and OK and
    // Cancel system-modal.
    static std::unique_ptr<TestMess> create();

    TestMess& hWnd(HWND owner);
    TestMess& debugText(const char* text);
    TestMess& title(const char* caption);
    TestMess& boxstyle(UINT style);

    HWND hWnd() const { return hWnd_; }
    const char* debugText() const { return debugText_; }
    const char* title() const { return title_; }
    UINT boxstyle() const { return boxstyle_; }

    // Shows the box and returns the button pressed (IDOK, IDCANCEL; 0 when it cannot be shown).
    int display() const;

  private:
    TestMess() = default;
    HWND hWnd_ = 0;
    const char* debugText_ = nullptr;
    const char* title_ = nullptr;
    UINT boxstyle_ = 0;
};

}  // namespace kvt::winsupport
