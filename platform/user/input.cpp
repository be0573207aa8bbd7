// Input: turning the backend's input events into messages (keys addressed to the focus, mouse
// input to the window under it or the one that holds the mouse, a new screen size), the
// window a typed key goes to, and key state.
#include "state.h"

#include <cctype>

namespace kvt::user {

namespace {

// Turns input events from the backend into queued messages and answers questions about key state.
// A key is posted without a window, marked for the focus, and key_target names the window that can
// take it. A mouse event is bound to a window at once, through the capture, a caption drag or the
// map of cell owners, which must be laid out first. Modifiers travel inside each message;
// set_key_state copies them into the shared state that GetKeyState reads, so key state follows the
// messages handed to it and not the events as they arrive.
bool enabled_chain(HWND hwnd) {
    for (Window* w = find(hwnd); w; w = find(w->parent))
        if (w->style & WS_DISABLED) return false;
    return true;
}

BYTE mods_of(const Modifiers& m) {
    return static_cast<BYTE>((m.shift ? mod_shift : 0) | (m.ctrl ? mod_ctrl : 0) |
                             (m.alt ? mod_alt : 0));
}

void deliver_key(const KeyEvent& e) {
    int vk = 0;
    int ch = 0;
    switch (e.key) {
        case Key::Character: {
            // The character has to fit in one byte; anything above 0xFF is dropped without a
            // message.
            if (e.ch == 0 || e.ch > 0xFF) return;
            int c = static_cast<int>(e.ch);
            // Raised before the key code is chosen, so Shift with 'a' (97) carries 'A' (65) as its
            // character.
            if (e.mods.shift && c >= 'a' && c <= 'z') c -= 32;
            if (std::isalpha(c))
                vk = std::toupper(c);
            else if (std::isdigit(c))
                vk = c;
            else if (c == ' ')
                vk = VK_SPACE;
            else
                vk = VK_OEM_CHAR;
            // Ctrl with a letter gives a control character: 'C' is 67, so Ctrl+C gives 3.
            ch = (e.mods.ctrl && std::isalpha(c)) ? std::toupper(c) - 64 : c;
            break;
        }
        case Key::F1:
        case Key::F2:
        case Key::F3:
        case Key::F4:
        case Key::F5:
        case Key::F6:
        case Key::F7:
        case Key::F8:
        case Key::F9:
        case Key::F10:
        case Key::F11:
        case Key::F12:
            // Needs F1 to F12 to be consecutive both in Key and in the VK_ codes: F5 gives VK_F1 +
            // 4.
            vk = VK_F1 + (static_cast<int>(e.key) - static_cast<int>(Key::F1));
            break;
        case Key::Escape:
            vk = VK_ESCAPE;
            ch = 0x1B;
            break;
        case Key::Enter:
            vk = VK_RETURN;
            ch = '\r';
            break;
        case Key::Tab:
            vk = VK_TAB;
            ch = '\t';
            break;
        case Key::Backspace:
            vk = VK_BACK;
            ch = 8;
            break;
        case Key::Delete:
            vk = VK_DELETE;
            break;
        case Key::Insert:
            vk = VK_INSERT;
            break;
        case Key::Up:
            vk = VK_UP;
            break;
        case Key::Down:
            vk = VK_DOWN;
            break;
        case Key::Left:
            vk = VK_LEFT;
            break;
        case Key::Right:
            vk = VK_RIGHT;
            break;
        case Key::Home:
            vk = VK_HOME;
            break;
        case Key::End:
            vk = VK_END;
            break;
        case Key::PageUp:
            vk = VK_PRIOR;
            break;
        case Key::PageDown:
            vk = VK_NEXT;
            break;
    }
    // Alt combinations and F10 use the system key messages, as in Windows.
    bool system_key = e.mods.alt || vk == VK_F10;
    // Bit 29 of a key message's lParam tells that Alt is held.
    LPARAM alt_bit = e.mods.alt ? (LPARAM{1} << 29) : 0;
    MSG down;
    down.to_focus = true;
    down.input = true;
    down.message = system_key ? WM_SYSKEYDOWN : WM_KEYDOWN;
    down.wParam = static_cast<WPARAM>(vk);
    down.lParam = 1 | alt_bit;
    down.key_char = static_cast<char>(ch);
    down.key_mods = mods_of(e.mods);
    post(down);
    MSG up = down;
    up.message = system_key ? WM_SYSKEYUP : WM_KEYUP;
    // The low 1 is the repeat count; bits 30 and 31 say that the key was down before and is now
    // being released.
    up.lParam = 1 | alt_bit | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    // Only the press carries a character.
    up.key_char = 0;
    post(up);
}

void deliver_mouse(const MouseEvent& e) {
    auto& s = sys();
    // Takes the middle of the cell, so the point lies clearly inside it: in cells 8 pixels wide,
    // column 3 would give x = 28.
    POINT pt{e.at.col * pixels_per_cell_x + pixels_per_cell_x / 2,
             e.at.row * pixels_per_cell_y + pixels_per_cell_y / 2};
    bool left = e.button == MouseButton::Left;
    HWND target = 0;
    int hit = HTCLIENT;
    bool caption_drag = !s.capture && find(s.caption_pressed) &&
                        (e.action == MouseAction::Move || e.action == MouseAction::Release);
    // The capturing window gets the event wherever the mouse is. No hit test is made, so hit stays
    // HTCLIENT.
    if (s.capture && find(s.capture)) {
        target = s.capture;
    } else if (caption_drag) {
        // Read together with the press, before its window took the mouse to drag itself:
        // the moves and the release still belong to the drag.
        target = s.caption_pressed;
    } else {
        ensure_layout();
        target = cell_owner(e.at.col, e.at.row);
        if (!target) return;
        hit = static_cast<int>(SendMessage(
            target, WM_NCHITTEST, 0, MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
        // A transparent window passes the mouse to its parent, whose client area is taken as hit.
        // The handle is looked up again because the hit test ran the window's own code.
        if (hit == HTTRANSPARENT && find(target)) {
            target = must(target).parent;
            hit = HTCLIENT;
        }
        // One disabled window anywhere up the parent chain is enough to swallow the event.
        if (!find(target) || !enabled_chain(target)) return;
    }
    UINT msg = 0;
    switch (e.action) {
        case MouseAction::Press:
            msg = hit == HTCLIENT ? (left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN)
                                  : (left ? WM_NCLBUTTONDOWN : 0);
            break;
        case MouseAction::DoubleClick: {
            // Windows whose class lacks CS_DBLCLKS get the second click as an ordinary press.
            bool dbl = find(target) && (must(target).cls->style & CS_DBLCLKS);
            if (hit != HTCLIENT)
                msg = left ? WM_NCLBUTTONDOWN : 0;
            else if (dbl)
                msg = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
            else
                msg = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
            break;
        }
        case MouseAction::Release:
            msg = hit == HTCLIENT ? (left ? WM_LBUTTONUP : WM_RBUTTONUP) : 0;
            break;
        case MouseAction::Move:
            msg = hit == HTCLIENT ? WM_MOUSEMOVE : 0;
            break;
    }
    bool pressing = e.action == MouseAction::Press || e.action == MouseAction::DoubleClick;
    // Remembers a press on a caption for the drag test above; a left press anywhere else clears
    // it.
    if (left && pressing && !s.capture) s.caption_pressed = hit == HTCAPTION ? target : 0;
    if (left && e.action == MouseAction::Release) s.caption_pressed = 0;
    // Activation comes before the message is posted, so the window is already active when it
    // handles the click.
    if (pressing && !s.capture) {
        HWND top = top_level_of(target);
        if (top && top != s.active) SetActiveWindow(top);
    }
    if ((pressing || e.action == MouseAction::Move) && !s.capture && find(target))
        SendMessage(target, WM_SETCURSOR, target,
                    MAKELONG(static_cast<WORD>(hit), static_cast<WORD>(msg)));
    // Some events have no message, such as a right press outside the client area, but activation
    // and WM_SETCURSOR have happened by then. Their handlers may also have destroyed the target.
    if (!msg || !find(target)) return;
    MSG m;
    m.hwnd = target;
    m.message = msg;
    m.pt = pt;
    m.key_mods = mods_of(e.mods);
    m.input = true;
    // The non-client press carries the hit code and screen coordinates; the other messages carry
    // key flags and client coordinates.
    if (msg == WM_NCLBUTTONDOWN) {
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
    } else {
        POINT c = pt;
        ScreenToClient(target, &c);
        m.wParam =
            static_cast<WPARAM>((e.mods.shift ? MK_SHIFT : 0) | (e.mods.ctrl ? MK_CONTROL : 0) |
                                (pressing && left ? MK_LBUTTON : 0));
        m.lParam = MAKELONG(static_cast<WORD>(c.x), static_cast<WORD>(c.y));
    }
    post(m);
}

void deliver_resize(const ResizeEvent& e) {
    auto& s = sys();
    s.surface.resize(e.size);
    // An empty map no longer matches the surface size, so ensure_layout treats every cell as
    // changed and repaints the whole screen.
    s.cell_owner.clear();
    s.layout_dirty = true;
    // Works on a copy, since moving a window runs handlers that may change the list.
    std::vector<HWND> tops = s.top_levels;
    for (HWND t : tops) {
        if (Window* w = find(t); w && w->fills_screen) {
            SetWindowPos(t, 0, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // Looked up again in case the move destroyed the window. The flag is set so that the
            // next resize stretches it too.
            if (Window* again = find(t)) again->fills_screen = true;
        }
        invalidate_all(t);
    }
    recentre_dialogs();
}

}  // namespace

void deliver(const InputEvent& event) {
    if (auto* k = std::get_if<KeyEvent>(&event)) deliver_key(*k);
    if (auto* m = std::get_if<MouseEvent>(&event)) deliver_mouse(*m);
    if (auto* r = std::get_if<ResizeEvent>(&event)) deliver_resize(*r);
}

void set_key_state(const MSG& msg) {
    auto& s = sys();
    bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
    bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
    // Other messages leave the key state as it is.
    if (!key && !mouse && msg.message != WM_NCLBUTTONDOWN) return;
    s.key_mods = msg.key_mods;
    // Remembers only the key pressed by this message; a release or a mouse message clears it.
    s.key_vk = (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) ? msg.wParam : 0;
}

// A typed key's window: the focus, else the active window; 0 when none can take it.
HWND key_target() {
    auto& s = sys();
    HWND target = s.focus ? s.focus : s.active;
    // When the focus window is disabled, the result is 0; the active window isn't tried instead.
    return target && enabled_chain(target) ? target : 0;
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

int GetKeyState(int vk) {
    auto& s = sys();
    bool down = (vk == VK_SHIFT && (s.key_mods & mod_shift)) ||
                (vk == VK_CONTROL && (s.key_mods & mod_ctrl)) ||
                (vk == VK_MENU && (s.key_mods & mod_alt)) || (vk != 0 && vk == s.key_vk);
    // The value has only the top bit of a 16-bit result set, so callers can test for a negative
    // number, as edit_proc does for Shift.
    return down ? -32768 : 0;
}

}  // namespace kvt
