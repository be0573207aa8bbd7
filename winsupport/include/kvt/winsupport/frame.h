// The setup program's frame window object, class "Frame".
//
// The object lives in a table; window word 0 holds its number, word 2 the instance handle and
// word 4 the number of its dependents list. Word 0 is written only after CreateWindow returns,
// so messages of the window's creation never reach the command handler.
#pragma once

#include <kvt/user.h>

#include <functional>
#include <vector>

namespace kvt::winsupport {

// An object told when the frame is resized.
class FrameDependent {
  public:
    virtual ~FrameDependent() = default;
    virtual void setsize() = 0;
};

class Frame {
  public:
    using CommandHandler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
    static constexpr const char* class_name = "Frame";

    // The program's handler of WM_COMMAND, WM_USER and WM_USER + 1.
    static void set_command_handler(CommandHandler handler);
    // F1 on the frame runs this menu command (0, the default: F1 does nothing), as the menu
    // item that says "Press F1" promises.
    static void set_help_command(UINT command);

    // register:icon:menu: — the class "Frame"; the result of RegisterClass.
    static ATOM register_icon_menu(HINSTANCE instance, const ResName& icon, ResName menu);
    // create: — a new object with its window (not yet visible). Owned by the object table
    // until free().
    static Frame* create(HINSTANCE instance);
    // The object of a frame window, or null (also while the window is being created).
    static Frame* of_window(HWND hwnd);

    Frame& caption(const char* text);
    // Left, top, right, bottom; then each dependent hears setsize.
    Frame& setsize(const short rect[4]);
    Frame& showwin();
    HWND handle() const { return hwnd_; }
    std::vector<FrameDependent*>& dependents() { return dependents_; }
    const RECT& client_rect() const { return client_; }
    // Runs the destroy handling directly (the window stays), then releases the object.
    void free();

    static LRESULT FRMWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    Frame() = default;
    HWND hwnd_ = 0;
    RECT client_;
    std::vector<FrameDependent*> dependents_;
    short spare_ = 0;
    WORD number_ = 0;
};

}  // namespace kvt::winsupport
