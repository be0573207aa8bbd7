// The message queue: posting and sending, taking messages, waiting for input, turning the
// backend's input events into messages, key state, registered messages, atoms.
#include "state.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace kvt::user {

namespace {

bool matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

bool filter_takes(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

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
            if (e.ch == 0 || e.ch > 0xFF) return;
            int c = static_cast<int>(e.ch);
            if (e.mods.shift && c >= 'a' && c <= 'z') c -= 32;
            if (std::isalpha(c))
                vk = std::toupper(c);
            else if (std::isdigit(c))
                vk = c;
            else if (c == ' ')
                vk = VK_SPACE;
            else
                vk = VK_OEM_CHAR;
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
    bool system_key = e.mods.alt || vk == VK_F10;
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
    up.lParam = 1 | alt_bit | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    up.key_char = 0;
    post(up);
}

void deliver_mouse(const MouseEvent& e) {
    auto& s = sys();
    POINT pt{e.at.col * pixels_per_cell_x + pixels_per_cell_x / 2,
             e.at.row * pixels_per_cell_y + pixels_per_cell_y / 2};
    bool left = e.button == MouseButton::Left;
    HWND target = 0;
    int hit = HTCLIENT;
    bool caption_drag = !s.capture && find(s.caption_pressed) &&
                        (e.action == MouseAction::Move || e.action == MouseAction::Release);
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
        if (hit == HTTRANSPARENT && find(target)) {
            target = must(target).parent;
            hit = HTCLIENT;
        }
        if (!find(target) || !enabled_chain(target)) return;
    }
    UINT msg = 0;
    switch (e.action) {
        case MouseAction::Press:
            msg = hit == HTCLIENT ? (left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN)
                                  : (left ? WM_NCLBUTTONDOWN : 0);
            break;
        case MouseAction::DoubleClick: {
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
    if (left && pressing && !s.capture) s.caption_pressed = hit == HTCAPTION ? target : 0;
    if (left && e.action == MouseAction::Release) s.caption_pressed = 0;
    if (pressing && !s.capture) {
        HWND top = top_level_of(target);
        if (top && top != s.active) SetActiveWindow(top);
    }
    if ((pressing || e.action == MouseAction::Move) && !s.capture && find(target))
        SendMessage(target, WM_SETCURSOR, target,
                    MAKELONG(static_cast<WORD>(hit), static_cast<WORD>(msg)));
    if (!msg || !find(target)) return;
    MSG m;
    m.hwnd = target;
    m.message = msg;
    m.pt = pt;
    m.key_mods = mods_of(e.mods);
    m.input = true;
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
    s.cell_owner.clear();
    s.layout_dirty = true;
    std::vector<HWND> tops = s.top_levels;
    for (HWND t : tops) {
        if (Window* w = find(t); w && w->fills_screen) {
            SetWindowPos(t, 0, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                         SWP_NOZORDER | SWP_NOACTIVATE);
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

void post(const MSG& msg) {
    auto& s = sys();
    MSG m = msg;
    m.time = ++s.clock;
    s.queue.push_back(m);
}

void set_key_state(const MSG& msg) {
    auto& s = sys();
    bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
    bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
    if (!key && !mouse && msg.message != WM_NCLBUTTONDOWN) return;
    s.key_mods = msg.key_mods;
    s.key_vk = (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) ? msg.wParam : 0;
}

namespace {

// A typed key's window: the focus, else the active window; 0 when none can take it.
HWND key_target() {
    auto& s = sys();
    HWND target = s.focus ? s.focus : s.active;
    return target && enabled_chain(target) ? target : 0;
}

}  // namespace

BOOL take_message(MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
    auto& s = sys();
    if (s.backend)
        while (auto e = s.backend->poll_input()) deliver(*e);
    for (bool input : {false, true}) {
        for (auto it = s.queue.begin(); it != s.queue.end();) {
            if (it->input != input) {
                ++it;
                continue;
            }
            if (it->to_focus) {
                it->hwnd = key_target();
                if (!it->hwnd) {  // nobody to type to: the key is lost, as it would be at once
                    it = s.queue.erase(it);
                    continue;
                }
            }
            if (!matches(*it, hwnd, first, last)) {
                ++it;
                continue;
            }
            MSG m = *it;
            m.to_focus = false;
            m.input = false;
            if (remove) {
                s.queue.erase(it);
                set_key_state(m);
                if (hooks_drop(m)) return take_message(out, hwnd, first, last, remove);
            }
            if (out) *out = m;
            return TRUE;
        }
    }
    if (s.quit_posted && hwnd == 0 && filter_takes(WM_QUIT, first, last)) {
        if (out) *out = make_msg(0, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0);
        if (remove) s.quit_posted = false;
        return TRUE;
    }
    if (filter_takes(WM_PAINT, first, last)) {
        if (HWND h = next_window_to_paint(hwnd)) {
            if (out) *out = make_msg(h, WM_PAINT, 0, 0);
            return TRUE;
        }
    }
    // A program that works in its idle branch without ever waiting still shows what it painted.
    if (s.surface.any_changed()) present();
    return FALSE;
}

bool wait_for_input() {
    auto& s = sys();
    if (!s.backend) throw std::logic_error("the window system waits for input without a backend");
    present();
    auto e = s.backend->wait_input(std::nullopt);
    if (e) deliver(*e);
    return e.has_value();
}

bool hooks_drop(MSG& msg) {
    auto hooks = sys().hooks;  // a hook may unhook itself
    bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP ||
               msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP;
    for (auto& h : hooks) {
        if (h.kind == WH_KEYBOARD && key && (*h.proc)(HC_ACTION, msg.wParam, msg.lParam))
            return true;
        if (h.kind == WH_GETMESSAGE)
            (*h.proc)(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&msg));
    }
    return false;
}

void record_line(std::string_view line) {
    if (sys().backend) sys().backend->record(line);
}

void notify_parent(HWND control, WORD code) {
    Window* w = find(control);
    if (!w || !w->parent) return;
    SendMessage(w->parent, WM_COMMAND, w->id, MAKELONG(control, code));
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& s = sys();
    if (hwnd == HWND_BROADCAST) {
        for (HWND t : s.top_levels) post(make_msg(t, msg, wParam, lParam));
        return TRUE;
    }
    if (hwnd && !find(hwnd)) return FALSE;
    post(make_msg(hwnd, msg, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> all = sys().top_levels;
        for (HWND t : all)
            if (find(t)) SendMessage(t, msg, wParam, lParam);
        return 0;
    }
    Window* w = find(hwnd);
    if (!w || !w->proc) return 0;
    ProcPtr proc = w->proc;
    return (*proc)(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int exit_code) {
    auto& s = sys();
    s.quit_posted = true;
    s.quit_code = exit_code;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    return take_message(msg, hwnd, first, last, (remove & PM_REMOVE) != 0);
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    MSG m;
    while (!take_message(&m, hwnd, first, last, true)) wait_for_input();
    if (msg) *msg = m;
    return m.message != WM_QUIT;
}

void WaitMessage() {
    while (!take_message(nullptr, 0, 0, 0, false)) wait_for_input();
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || !msg->key_char) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    MSG c = *msg;
    c.to_focus = false;
    c.input = false;
    c.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    c.wParam = static_cast<WPARAM>(static_cast<unsigned char>(msg->key_char));
    c.time = ++sys().clock;
    sys().queue.push_front(c);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !find(msg->hwnd)) return 0;
    LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT)
        if (Window* w = find(msg->hwnd)) w->invalid = false;
    return r;
}

UINT RegisterWindowMessage(const char* name) {
    if (!name || !*name) return 0;
    auto& reg = sys().registered_messages;
    auto key = upper(name);
    if (auto it = reg.find(key); it != reg.end()) return it->second;
    if (reg.size() >= 0x3FFF) return 0;
    UINT number = 0xC000 + static_cast<UINT>(reg.size());
    reg[key] = number;
    return number;
}

// ---- Atoms ---------------------------------------------------------------------------------

namespace {

std::optional<ATOM> integer_atom(const char* name) {
    if (!name || name[0] != '#' || !name[1]) return std::nullopt;
    long v = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return std::nullopt;
        v = v * 10 + (*p - '0');
        if (v >= 0xC000) return std::nullopt;
    }
    return static_cast<ATOM>(v);
}

}  // namespace

ATOM GlobalAddAtom(const char* name) {
    if (!name || !*name) return 0;
    if (auto n = integer_atom(name)) return *n;
    auto& atoms = sys().atoms;
    for (auto& [a, rec] : atoms)
        if (same_text(rec.name, name)) {
            ++rec.count;
            return a;
        }
    for (UINT a = 0xC000; a <= 0xFFFF; ++a)
        if (!atoms.contains(static_cast<ATOM>(a))) {
            atoms[static_cast<ATOM>(a)] = Atom{name, 1};
            return static_cast<ATOM>(a);
        }
    return 0;
}

ATOM GlobalDeleteAtom(ATOM atom) {
    if (atom < 0xC000) return 0;
    auto& atoms = sys().atoms;
    auto it = atoms.find(atom);
    if (it == atoms.end()) return atom;
    if (--it->second.count <= 0) atoms.erase(it);
    return 0;
}

ATOM GlobalFindAtom(const char* name) {
    if (!name || !*name) return 0;
    if (auto n = integer_atom(name)) return *n;
    for (auto& [a, rec] : sys().atoms)
        if (same_text(rec.name, name)) return a;
    return 0;
}

UINT GlobalGetAtomName(ATOM atom, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string name;
    if (atom < 0xC000) {
        name = "#" + std::to_string(atom);
    } else {
        auto& atoms = sys().atoms;
        auto it = atoms.find(atom);
        if (it == atoms.end()) {
            buffer[0] = 0;
            return 0;
        }
        name = it->second.name;
    }
    auto n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

HTASK GetCurrentTask() {
    return 0x0A00;
}

HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, HTASK) {
    if (!proc || (kind != WH_KEYBOARD && kind != WH_GETMESSAGE)) return 0;
    auto& s = sys();
    HHOOK h = s.next_hook++;
    if (s.next_hook == 0) s.next_hook = 1;
    s.hooks.insert(s.hooks.begin(),
                   System::Hook{h, kind, std::make_shared<const HOOKPROC>(std::move(proc))});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    return std::erase_if(sys().hooks, [hook](const System::Hook& h) { return h.handle == hook; })
               ? TRUE
               : FALSE;
}

int GetKeyState(int vk) {
    auto& s = sys();
    bool down = (vk == VK_SHIFT && (s.key_mods & mod_shift)) ||
                (vk == VK_CONTROL && (s.key_mods & mod_ctrl)) ||
                (vk == VK_MENU && (s.key_mods & mod_alt)) || (vk != 0 && vk == s.key_vk);
    return down ? -32768 : 0;
}

int GetSystemMetrics(int index) {
    auto& s = sys();
    switch (index) {
        case SM_CXSCREEN:
            return s.surface.cols() * pixels_per_cell_x;
        case SM_CYSCREEN:
            return s.surface.rows() * pixels_per_cell_y;
        case SM_CYCAPTION:
        case SM_CYMENU:
        case SM_CYBORDER:
        case SM_CYDLGFRAME:
        case SM_CYFRAME:
            return pixels_per_cell_y;
        case SM_CXBORDER:
        case SM_CXDLGFRAME:
        case SM_CXFRAME:
            return pixels_per_cell_x;
        default:
            return 0;
    }
}

void start_window_system(Backend& backend) {
    stop_window_system();
    auto& s = sys();
    s.backend = &backend;
    s.surface.resize(backend.initial_size());
    s.cell_owner.clear();
    s.layout_dirty = true;
    make_builtin_classes();
    s.current_cursor = standard_cursor(IDC_ARROW);
}

void stop_window_system() {
    auto& s = sys();
    for (int guard = 0; guard < 10000 && !s.top_levels.empty(); ++guard)
        DestroyWindow(s.top_levels.front());
    s = System{};
}

}  // namespace kvt
