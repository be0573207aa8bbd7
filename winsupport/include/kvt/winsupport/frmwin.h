// The data manager's frame window object, class "Frmwin".
//
// Besides passing commands on, its window procedure carries the keyboard side of context help:
// F1 opens the help index, Shift+F1 enters help mode (the help cursor shows until a menu
// command is chosen or Esc leaves it).
#pragma once

#include <kvt/user.h>

#include <functional>

#include <kvt/winsupport/help_hook.h>

namespace kvt::winsupport {

class Frmwin;

// What the data manager gives its frame: its instance, its command handler, the help hook
// library, and the help mode it shares with the command handler.
struct FrmwinProgram {
    HINSTANCE instance = 0;
    std::function<LRESULT(Frmwin&, UINT, WPARAM, LPARAM)> command_handler;
    HelpHook help_hook;
    bool* help_mode = nullptr;  // the program-wide flag
    const HCURSOR* help_cursor = nullptr;
    const char* help_file = "ORBANEX.HLP";
};

class Frmwin {
  public:
    static constexpr UINT index_command = 20501;

    static void set_program(FrmwinProgram program);
    static FrmwinProgram& program();

    // register:icon:menu: — the class `class_name` of the program's instance.
    static ATOM register_icon_menu(const char* class_name, const ResName& icon, ResName menu);
    // create: — a new object with its window; installs the help hook.
    static Frmwin* create(const char* class_name);
    static Frmwin* of_window(HWND hwnd);

    Frmwin& caption(const char* text);
    // x, y, width, height.
    Frmwin& setsize(const short rect[4]);
    Frmwin& showwin();
    Frmwin& update();
    Frmwin& scroll(int) { return *this; }
    HWND hWnd() const { return hwnd_; }
    const RECT& client_rect() const { return client_; }
    void free();

    static LRESULT FRMWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    Frmwin() = default;
    HWND hwnd_ = 0;
    RECT client_;
    WORD number_ = 0;
};

}  // namespace kvt::winsupport
