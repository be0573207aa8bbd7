// The seam between the window system and whatever shows it: a surface of character cells going
// out, input events coming in.
//
// The window system (user and GDI) paints every window, frame, control, menu and message box
// onto one Surface: a grid of cells, each a character with RGB foreground and background
// colours. It never talks to a terminal or a file itself. A Backend shows that surface and
// delivers the user's input:
//
//   - present(surface): show what changed. The window system calls it before every wait for
//     input and after painting that happened outside the message loop (UpdateWindow), so a
//     program that works for a long time without taking messages still shows its progress.
//     Surface::for_each_changed() visits the cells changed since the last clear_changes();
//     present() calls clear_changes() once it has shown them. A resize or a first call has
//     every cell changed.
//   - poll_input(): input that has already arrived; never blocks. The window system calls it
//     whenever a program looks into its queue (PeekMessage, GetMessage).
//   - wait_input(timeout): blocks until input arrives or the timeout passes (no timeout: for
//     ever). It is called only when the program would block with nothing queued and nothing to
//     paint: GetMessage, WaitMessage and the modal loops of dialogs, message boxes and menus.
//     It returns the event, or nothing when it woke without one; the window system then looks
//     into its queue again, so a backend may also act on the window system directly (the
//     headless backend runs one script command per call) and return nothing.
//   - record(line): one line of the run's transcript ("dialog YESNO", "message Done"). The
//     headless backend writes it to KVT_TRANSCRIPT (standard error when unset); a terminal
//     backend writes it to KVT_TRANSCRIPT when that is set and drops it otherwise.
//   - pointer_changed(name): the mouse cursor became the named one ("IDC_ARROW", "IDC_WAIT",
//     or a program's cursor resource name). A terminal may show a busy mark for IDC_WAIT.
//
// Keys are reported as the keyboard gives them: a special key (Key::F1, Key::Enter, ...) or a
// character (Key::Character with `ch`, which is the character as typed: 'a', 'A', '%', ' '),
// with the modifiers held. Shift is reported for special keys; for a character the case of
// `ch` already tells it. Alt+letter and Ctrl+letter are Key::Character with the letter and the
// modifier. The window system turns keys into WM_KEYDOWN/WM_SYSKEYDOWN and WM_CHAR/WM_SYSCHAR.
//
// The mouse is reported at cell positions (column, row from 0 at the top left of the surface).
// Report a Press and a Release for each click; a double click is a Press, a Release, then a
// DoubleClick in place of the second press, and a Release. Moves are optional (they only drive
// WM_SETCURSOR and capture).
//
// One place picks the backend: make_backend_from_environment(), from KVT_UI ("headless" or
// "terminal"; unset means terminal when standard input and output are terminals, headless
// otherwise). The terminal backend is a separate library that provides
// make_terminal_backend(); the headless backend reads KVT_SCRIPT, KVT_TRANSCRIPT and
// KVT_SCREEN (COLSxROWS, default 80x30).
#pragma once

#include <kvt/windef.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kvt {

// ---- The surface ---------------------------------------------------------------------------

struct Cell {
    char32_t ch = U' ';  // a Unicode code point; line-drawing characters frame windows
    COLORREF fg = RGB(0, 0, 0);
    COLORREF bg = RGB(255, 255, 255);
    bool underline = false;  // marks a mnemonic letter ("&Yes" shows Y underlined)
    // Part of a field the user types into or picks from (an edit, a list box). Where the
    // terminal cannot tell the field's colour from the dialog around it, it marks the field.
    bool field = false;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellPos {
    int col = 0;
    int row = 0;
    friend bool operator==(const CellPos&, const CellPos&) = default;
};

struct CellSize {
    int cols = 80;
    int rows = 30;
    friend bool operator==(const CellSize&, const CellSize&) = default;
};

class Surface {
  public:
    Surface() : Surface(CellSize{}) {}
    explicit Surface(CellSize size);

    CellSize size() const { return size_; }
    int cols() const { return size_.cols; }
    int rows() const { return size_.rows; }
    bool contains(int col, int row) const {
        return col >= 0 && row >= 0 && col < size_.cols && row < size_.rows;
    }

    const Cell& at(int col, int row) const { return cells_[index(col, row)]; }
    // Writes a cell; a cell outside the surface is ignored.
    void put(int col, int row, const Cell& cell);
    // New size, every cell blank and changed.
    void resize(CellSize size);

    bool changed(int col, int row) const { return changed_[index(col, row)] != 0; }
    bool any_changed() const { return any_changed_; }
    template <typename F>  // f(col, row, const Cell&)
    void for_each_changed(F&& f) const {
        if (!any_changed_) return;
        for (int r = 0; r < size_.rows; ++r)
            for (int c = 0; c < size_.cols; ++c)
                if (changed_[index(c, r)]) f(c, r, cells_[index(c, r)]);
    }
    void clear_changes();
    void mark_all_changed();

    // Where the text caret is (the focused edit control's insertion point), if shown.
    std::optional<CellPos> caret;

    // One row's characters as UTF-8, trailing blanks dropped.
    std::string row_text(int row) const;
    // Every row, each ended by a line feed.
    std::string text() const;

  private:
    std::size_t index(int col, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(size_.cols) +
               static_cast<std::size_t>(col);
    }
    CellSize size_;
    std::vector<Cell> cells_;
    std::vector<unsigned char> changed_;
    bool any_changed_ = true;
};

// ---- Input events --------------------------------------------------------------------------

enum class Key {
    Character,  // see KeyEvent::ch
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Escape,
    Enter,
    Tab,
    Backspace,
    Delete,
    Insert,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyEvent {
    Key key = Key::Character;
    char32_t ch = 0;  // for Key::Character
    Modifiers mods;
};

enum class MouseAction { Press, Release, DoubleClick, Move };
enum class MouseButton { Left, Right };

struct MouseEvent {
    MouseAction action = MouseAction::Press;
    MouseButton button = MouseButton::Left;
    CellPos at;
    Modifiers mods;
};

struct ResizeEvent {
    CellSize size;
};

using InputEvent = std::variant<KeyEvent, MouseEvent, ResizeEvent>;

// ---- The backend ---------------------------------------------------------------------------

class Backend {
  public:
    virtual ~Backend() = default;

    // The surface size to start with.
    virtual CellSize initial_size() = 0;
    // Shows the cells that changed (and the caret), then clears the changes.
    virtual void present(Surface& surface) = 0;
    // Input that is already there; never blocks.
    virtual std::optional<InputEvent> poll_input() = 0;
    // Blocks until input or until `timeout` has passed (for ever without one). Nothing means
    // "woke without input": the caller looks into its queue again and calls again if need be.
    virtual std::optional<InputEvent> wait_input(
        std::optional<std::chrono::milliseconds> timeout) = 0;
    // One transcript line, without its line end.
    virtual void record(std::string_view line) = 0;
    // The current mouse cursor changed.
    virtual void pointer_changed(std::string_view /*cursor_name*/) {}
};

// Picks and makes the backend from KVT_UI (see the top of this file). Throws
// std::runtime_error when KVT_UI names an unknown backend or one that is not built in.
std::unique_ptr<Backend> make_backend_from_environment();

// Provided by the terminal backend's library (kvt_terminal_backend).
std::unique_ptr<Backend> make_terminal_backend();

// The headless surface size from KVT_SCREEN ("COLSxROWS"); 80x30 when unset or not valid.
CellSize screen_size_from_environment();

}  // namespace kvt
