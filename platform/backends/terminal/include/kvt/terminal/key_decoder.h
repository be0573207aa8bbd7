// Turns the bytes a terminal sends into key and mouse events.
//
// Terminals report keys as bytes: plain characters in UTF-8, control characters for Ctrl and a
// letter, and escape sequences for everything else (function keys, arrows, the mouse). The
// sequences differ between terminal families, and a sequence can arrive split over several
// reads, so the decoder keeps what it has not understood yet until the rest comes. A lone Esc
// byte is ambiguous: it is the Esc key, or the start of a sequence, or the prefix that Alt puts
// before a key. The caller resolves it by time: when nothing more arrives shortly after, it
// calls flush() and the waiting bytes are taken as they stand.
//
// The decoder knows no terminal and no clock; it works on byte strings alone.
#pragma once

#include <kvt/backend.h>

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kvt::terminal {

// Where terminals disagree on what a sequence means. They agree on most; the difference that
// matters is Shift+F1 and Shift+F2: xterm and its kin report them with a modifier
// (ESC [1;2P) and send ESC [23~ / ESC [24~ for F11 / F12, while rxvt and the Linux console
// send ESC [23~ / ESC [24~ for Shift+F1 / Shift+F2 and give F11 / F12 the same codes.
enum class TerminalFamily { Xterm, Rxvt, LinuxConsole };

// The family a TERM value belongs to ("rxvt-unicode-256color" is Rxvt, "linux" LinuxConsole,
// anything else Xterm).
TerminalFamily terminal_family_from_name(std::string_view term);

class KeyDecoder {
  public:
    explicit KeyDecoder(TerminalFamily family = TerminalFamily::Xterm) : family_(family) {}

    // A key the terminal's description names with a sequence the decoder does not know by
    // itself. Only escape sequences (ESC [ ... or ESC O ...) are looked up this way, and only
    // after the built-in meanings.
    void add_sequence(std::string bytes, const KeyEvent& event);

    // Appends bytes read from the terminal and decodes every complete event in them.
    void feed(std::string_view bytes);
    // The time to wait for more has passed: decode what is waiting as it stands (a lone Esc
    // is the Esc key, Esc and a character that started no known sequence is Alt and the
    // character, an unfinished UTF-8 character is dropped).
    void flush();

    // The next decoded event, oldest first.
    std::optional<InputEvent> next();
    bool has_events() const { return !events_.empty(); }
    // Bytes that may be the start of a longer sequence are waiting.
    bool has_partial() const { return !pending_.empty(); }

  private:
    struct Step;
    Step step(std::string_view bytes, bool final);
    Step step_character(std::string_view bytes, bool final) const;
    Step step_escape(std::string_view bytes, bool final);
    Step step_csi(std::string_view bytes, bool final);
    Step step_ss3(std::string_view bytes, bool final) const;
    std::optional<InputEvent> csi_event(std::string_view params, char final_byte);
    std::optional<InputEvent> mouse_event(int code, int col, int row, bool release);
    void decode(bool final);

    TerminalFamily family_;
    std::map<std::string, KeyEvent, std::less<>> extra_;
    std::string pending_;
    std::deque<InputEvent> events_;
    // The button of the last press: the old mouse encoding does not say which was released.
    MouseButton last_pressed_ = MouseButton::Left;
};

// An event in the words of the headless scripts ("shift+F1", "ctrl+x", "ENTER", "a"), and
// mouse and resize events as "press left 3,4", "dblclick left 3,4", "resize 80x30". Used by
// tests and by diagnostics.
std::string event_text(const InputEvent& event);

}  // namespace kvt::terminal
