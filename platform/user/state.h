// The window system's tables, shared by the files of the user layer (never seen above it).
//
// Pointers into these tables are never kept across a call into a window procedure: any
// procedure may destroy any window. Code looks a window up again by its handle after each
// SendMessage, and procedures (and control states) are held by shared pointers for the length
// of a call.
#pragma once

#include <kvt/ascii.h>
#include <kvt/backend.h>
#include <kvt/kernel.h>
#include <kvt/user.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvt::user {

using ProcPtr = std::shared_ptr<const WNDPROC>;

struct WindowClass {
    std::string name;
    UINT style = 0;
    ProcPtr proc;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    ResName menu_name;
    std::vector<BYTE> extra;  // class extra bytes
    int window_extra = 0;
};

// A control keeps its own state here; the control's file knows the real type.
struct ControlState {
    virtual ~ControlState() = default;
};

struct DialogState {
    std::string template_name;  // as the transcript and scripts name it
    std::shared_ptr<const DLGPROC> proc;
    bool modal = false;
    bool ended = false;
    int result = 0;
    int default_id = 0;  // 0: none
    HWND saved_focus = 0;
    bool is_message_box = false;
    std::string message_text;
    UINT message_style = 0;
};

struct Window {
    HWND handle = 0;
    std::shared_ptr<WindowClass> cls;
    ProcPtr proc;
    DWORD style = 0;
    DWORD ex_style = 0;
    std::string text;
    RECT rect;  // in the parent's client coordinates for a child, screen pixels otherwise
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children;  // Z order, the first on top; also the tab order
    WORD id = 0;
    HMENU menu = 0;
    HINSTANCE instance = 0;
    std::vector<BYTE> extra;
    bool topmost = false;       // system-modal boxes and open menus stay above everything
    bool fills_screen = false;  // made with the default size: follows the screen's size

    bool invalid = false;
    bool erase = false;
    RECT invalid_rect;
    bool nc_invalid = false;

    bool destroying = false;
    std::unique_ptr<DialogState> dialog;
    std::shared_ptr<ControlState> control;
};

struct Caret {
    HWND owner = 0;
    POINT pos;
    int hide_count = 1;  // shown when it drops to 0
};

struct MenuItem {
    std::string text;
    UINT id = 0;
    UINT flags = 0;
    HMENU popup = 0;
};

struct Menu {
    std::vector<MenuItem> items;
};

struct CursorInfo {
    std::string name;
    HINSTANCE instance = 0;
};

struct Atom {
    std::string name;
    int count = 0;
};

struct System {
    Backend* backend = nullptr;
    Surface surface;

    std::map<HWND, std::unique_ptr<Window>> windows;
    HWND next_handle = 0x0100;
    std::vector<HWND> top_levels;                                 // Z order, the first on top
    std::map<std::string, std::shared_ptr<WindowClass>> classes;  // by upper-case name

    std::deque<MSG> queue;
    bool quit_posted = false;
    int quit_code = 0;
    DWORD clock = 0;

    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    HWND caption_pressed = 0;  // the window whose caption the left button went down on
    int key_vk = 0;
    BYTE key_mods = 0;

    std::vector<HWND> cell_owner;  // which window shows each cell
    bool layout_dirty = true;

    std::vector<HWND> modal_dialogs;     // innermost last
    std::vector<HWND> message_boxes;     // innermost last
    std::vector<HWND> modeless_dialogs;  // most recent last
    HWND frame = 0;

    Caret caret;

    std::map<HMENU, Menu> menus;
    HMENU next_menu = 1;
    HWND menu_owner = 0;  // the window whose menu bar is in menu mode
    int menu_bar_hilite = -1;

    std::map<HACCEL, std::vector<ACCEL>> accelerators;
    HACCEL next_accel = 1;

    std::map<HCURSOR, CursorInfo> cursors;
    HCURSOR next_cursor = 0x0100;
    HCURSOR current_cursor = 0;
    std::map<HICON, CursorInfo> icons;
    HICON next_icon = 0x0100;

    struct Hook {
        HHOOK handle = 0;
        int kind = 0;
        std::shared_ptr<const HOOKPROC> proc;
    };
    std::vector<Hook> hooks;  // the newest first
    HHOOK next_hook = 1;

    std::map<ATOM, Atom> atoms;
    std::map<std::string, UINT> registered_messages;  // by upper-case name
};

System& sys();
inline MSG make_msg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}
Window* find(HWND hwnd);
Window& must(HWND hwnd);  // for handles just checked

constexpr BYTE mod_shift = 1;
constexpr BYTE mod_ctrl = 2;
constexpr BYTE mod_alt = 4;

// ---- Shared helpers between the files of this layer ----------------------------------------
// Class names, atoms and labels compare by ASCII letters only, whatever the locale.
using ascii::iequal;
using ascii::upper;

// Geometry (layout.cpp)
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
    int menu_top = -1;  // window y of the menu bar row, -1 for none
};
Insets nonclient_insets(const Window& w);
RECT screen_rect(const Window& w);         // the whole window
RECT client_screen_rect(const Window& w);  // its client area
HWND top_level_of(HWND hwnd);
bool is_descendant(HWND ancestor, HWND hwnd);  // true for the window itself as well
bool is_group_box(const Window& w);
void ensure_layout();  // recomputes which window owns each cell, invalidating what changed
HWND cell_owner(int col, int row);
void invalidate_all(HWND hwnd);  // frame and client, the window and its children
void invalidate_nonclient(HWND hwnd);

// Positions (winpos.cpp)
void restack();  // keeps owned windows above their owners and topmost windows on top

// Placement (placement.cpp)
void centre_over_owner(HWND hwnd);         // a top-level window, kept on the screen
void recentre_dialogs();                   // after the screen changed size
void bring_into_view(HWND control);        // moves a dialog bigger than the screen to show it
void drag_window(HWND hwnd, POINT start);  // follows the mouse until its button is released

// Painting (paint.cpp)
HWND next_window_to_paint(HWND filter);  // paints frames on the way; 0 when nothing waits
void paint_frame(HWND hwnd);
void present();

// Queue (queue.cpp)
void post(const MSG& msg);
BOOL take_message(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove);
bool wait_for_input();  // false when the backend woke without an event
void notify_parent(HWND control, WORD code);
// One line of the run's transcript.
void record_line(std::string_view line);
// The background a control shows: its parent's class background, else the window colour.
COLORREF parent_face(HWND control);

// Input (input.cpp)
void deliver(const InputEvent& event);
void set_key_state(const MSG& msg);
HWND key_target();  // the window a typed key goes to when it is taken; 0: none can take it

// Hooks (hook.cpp)
// Runs the keyboard and get-message hooks on a message taken from the queue; true: drop it.
bool hooks_drop(MSG& msg);

// Windows (windows.cpp), classes (class.cpp), focus (focus.cpp)
void remove_handle(std::vector<HWND>& v, HWND h);
// Whether a window's or class's extra bytes hold a word of that many bytes at that offset.
inline bool extra_fits(const std::vector<BYTE>& extra, int offset, int bytes) {
    return offset >= 0 &&
           static_cast<std::size_t>(offset) + static_cast<std::size_t>(bytes) <= extra.size();
}
void activate_next_after(HWND leaving);
void make_builtin_classes();
std::string class_name_of(HWND hwnd);

// Dialogs (dialog.cpp)
HWND create_dialog_window(HINSTANCE instance, const DialogTemplate& t, HWND owner,
                          std::shared_ptr<const DLGPROC> proc, LPARAM init, bool modal,
                          bool is_message_box);
int run_modal_loop(HWND dialog);
void end_modal_dialog(HWND dialog, HWND owner, bool owner_was_enabled, HWND saved_focus);
LRESULT dialog_class_proc(HWND h, UINT msg, WPARAM w, LPARAM l);
void set_dialog_focus(HWND control);  // focus, and all of an edit's text selected
// Esc and closing: IDCANCEL to the dialog; when its procedure leaves that unhandled, a click
// on its push button labelled Cancel (or Stop), if it has one.
void cancel_dialog(HWND dialog);

// Controls
LRESULT button_proc(HWND h, UINT msg, WPARAM w, LPARAM l);
LRESULT static_proc(HWND h, UINT msg, WPARAM w, LPARAM l);
LRESULT edit_proc(HWND h, UINT msg, WPARAM w, LPARAM l);
LRESULT listbox_proc(HWND h, UINT msg, WPARAM w, LPARAM l);
LRESULT menu_popup_proc(HWND h, UINT msg, WPARAM w, LPARAM l);

// Menus (menu.cpp, menu_track.cpp)
struct MenuBarItem {
    int index = 0;
    int col_first = 0;  // screen cells
    int col_end = 0;
};
std::vector<MenuBarItem> menu_bar_layout(const Window& w);
void paint_menu_bar(HWND hwnd, HDC dc);
void track_menu(HWND owner, int bar_index, bool open_popup);
void menu_key(HWND owner, char mnemonic);  // Alt+letter: the bar item of that mnemonic
char mnemonic_of(std::string_view text);   // the lower-case letter after '&', or 0
std::string strip_mnemonic(std::string_view text);
Menu* find_menu(HMENU menu);
void reset_menus();

// Cursors (cursor.cpp)
void reset_cursors();
HCURSOR standard_cursor(int id);

}  // namespace kvt::user
