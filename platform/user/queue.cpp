// The message queue: posting and sending, taking messages (posted ones before input), waiting
// for input, translating and dispatching, registered messages.
#include "state.h"

#include <stdexcept>

namespace kvt::user {

namespace {

// Keeps posted messages and input in one queue and hands them out by rank: posted messages, input,
// quit, then painting. PeekMessage, GetMessage and WaitMessage all go through take_message, which
// first collects the backend's pending input; the latter two block in wait_for_input and try again
// when it finds nothing. Quit and paint messages are made on the spot from flags, while
// SendMessage passes the queue by and calls the window's handler directly. A range of 0 to 0 lets
// every message through.
bool matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

bool filter_takes(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

}  // namespace

void post(const MSG& msg) {
    auto& s = sys();
    MSG m = msg;
    // The time is a counter that goes up with each post, so it gives an order and not a duration.
    m.time = ++s.clock;
    s.queue.push_back(m);
}

BOOL take_message(MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
    auto& s = sys();
    if (s.backend)
        while (auto e = s.backend->poll_input()) deliver(*e);
    // The first pass takes posted messages and the second input, so a message posted after a key
    // press still comes out before it.
    for (bool input : {false, true}) {
        for (auto it = s.queue.begin(); it != s.queue.end();) {
            if (it->input != input) {
                ++it;
                continue;
            }
            // The target of a key is settled when the message is looked at, not when the key was
            // pressed, so keys typed ahead reach the window that has the focus by then.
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
                // Key state and hooks come into play only on removal; a mere peek leaves both
                // alone.
                set_key_state(m);
                // Starts over from the beginning, because the erase has ended the life of the
                // iterator.
                if (hooks_drop(m)) return take_message(out, hwnd, first, last, remove);
            }
            if (out) *out = m;
            return TRUE;
        }
    }
    // Reached only when no queued message matched, so messages already waiting come out before the
    // quit. A peek without removal leaves it pending.
    if (s.quit_posted && hwnd == 0 && filter_takes(WM_QUIT, first, last)) {
        if (out) *out = make_msg(0, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0);
        if (remove) s.quit_posted = false;
        return TRUE;
    }
    // Nothing is removed here even when remove is set: the window stays due until its invalid flag
    // is cleared by painting.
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

// Shows the surface before blocking, so the user sees the current state while the program waits.
// False means the wait ended without an event; the callers' loops simply try again.
bool wait_for_input() {
    auto& s = sys();
    if (!s.backend) throw std::logic_error("the window system waits for input without a backend");
    present();
    auto e = s.backend->wait_input(std::nullopt);
    if (e) deliver(*e);
    return e.has_value();
}

void record_line(std::string_view line) {
    if (sys().backend) sys().backend->record(line);
}

void notify_parent(HWND control, WORD code) {
    Window* w = find(control);
    if (!w || !w->parent) return;
    // wParam carries the control's id; lParam holds its handle in the low word and the
    // notification code in the high word.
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
        // Works on a copy, since a handler may create or destroy top-level windows during the
        // broadcast.
        std::vector<HWND> all = sys().top_levels;
        for (HWND t : all)
            if (find(t)) SendMessage(t, msg, wParam, lParam);
        return 0;
    }
    Window* w = find(hwnd);
    if (!w || !w->proc) return 0;
    // A local copy is called because the handler may destroy its own window, and w with it.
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

// The message is filled in for WM_QUIT too, so the caller can read the exit code from wParam after
// FALSE.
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
    // Going through unsigned char keeps codes above 127 positive: 0xE9 becomes 233.
    c.wParam = static_cast<WPARAM>(static_cast<unsigned char>(msg->key_char));
    c.time = ++sys().clock;
    // Put at the front so the character is taken before messages that were already waiting.
    sys().queue.push_front(c);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !find(msg->hwnd)) return 0;
    LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // Without this, a handler that skips BeginPaint would be given WM_PAINT endlessly.
    if (msg->message == WM_PAINT)
        if (Window* w = find(msg->hwnd)) w->invalid = false;
    return r;
}

// The same name gives the same number for the whole run: the first gets 0xC000, the next 0xC001,
// and the last possible one 0xFFFE. A full table or an empty name gives 0.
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

}  // namespace kvt
