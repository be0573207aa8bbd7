#include <kvt/terminal/key_decoder.h>

#include <kvt/utf8.h>

#include <array>
#include <charconv>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace kvt::terminal {

namespace {

constexpr char kEsc = '\x1b';

KeyEvent special(Key key, Modifiers mods = {}) {
    return KeyEvent{key, 0, mods};
}

// A character key as the window system expects it: the case of a letter already says whether
// Shift was down, and Ctrl and a letter is the lower-case letter with Ctrl.
KeyEvent character(char32_t ch, Modifiers mods = {}) {
    mods.shift = false;
    if (mods.ctrl && ch >= U'A' && ch <= U'Z') ch = ch - U'A' + U'a';
    return KeyEvent{Key::Character, ch, mods};
}

// The modifier parameter of xterm-style sequences: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
Modifiers modifiers_from_parameter(int value) {
    Modifiers mods;
    if (value < 2) return mods;
    int bits = value - 1;
    mods.shift = (bits & 1) != 0;
    mods.alt = (bits & 2) != 0 || (bits & 8) != 0;
    mods.ctrl = (bits & 4) != 0;
    return mods;
}

Modifiers combine(Modifiers a, Modifiers b) {
    return Modifiers{a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt};
}

InputEvent with_modifiers(InputEvent event, Modifiers extra) {
    if (auto* key = std::get_if<KeyEvent>(&event)) {
        key->mods = combine(key->mods, extra);
        if (key->key == Key::Character) *key = character(key->ch, key->mods);
    } else if (auto* mouse = std::get_if<MouseEvent>(&event)) {
        mouse->mods = combine(mouse->mods, extra);
    }
    return event;
}

// ---- The key maps -------------------------------------------------------------------------
// Each map names the part of a sequence that tells the key (a code, a final byte) and the key
// with the modifiers it implies; the decoding below only finds that part and looks it up.

struct KeyEntry {
    int code;
    Key key;
    Modifiers mods{};
};

constexpr Modifiers with_shift{true, false, false};
constexpr Modifiers with_ctrl{false, true, false};

// The key of a code in a map, with the map's modifiers and those given; none when the map
// does not name the code.
std::optional<KeyEvent> look_up(std::span<const KeyEntry> map, int code, Modifiers mods = {}) {
    for (const KeyEntry& entry : map)
        if (entry.code == code) return special(entry.key, combine(entry.mods, mods));
    return std::nullopt;
}

// Control bytes that are keys of their own.
constexpr KeyEntry control_bytes[] = {
    {0x08, Key::Backspace}, {0x7F, Key::Backspace}, {0x09, Key::Tab},
    {0x0A, Key::Enter},     {0x0D, Key::Enter},     {0x1B, Key::Escape},
};
// The other control bytes are Ctrl and the character at their place here.
constexpr std::u32string_view control_characters = U" abcdefghijklmnopqrstuvwxyz[\\]^_";

// Code points that name keys rather than characters (the CSI u and modifyOtherKeys reports).
constexpr KeyEntry code_points[] = {
    {8, Key::Backspace}, {127, Key::Backspace}, {9, Key::Tab}, {13, Key::Enter}, {27, Key::Escape},
};

// The final letters that name a key after ESC [ and after ESC O alike.
constexpr KeyEntry letter_finals[] = {
    {'A', Key::Up},  {'B', Key::Down}, {'C', Key::Right}, {'D', Key::Left}, {'H', Key::Home},
    {'F', Key::End}, {'P', Key::F1},   {'Q', Key::F2},    {'R', Key::F3},   {'S', Key::F4},
};

// Finals of ESC [ alone: Shift+Tab, which takes the sequence's modifiers too, and rxvt's Shift
// and an arrow, which takes none.
constexpr KeyEntry csi_finals[] = {{'Z', Key::Tab, with_shift}};
constexpr KeyEntry rxvt_shift_arrow_finals[] = {
    {'a', Key::Up, with_shift},
    {'b', Key::Down, with_shift},
    {'c', Key::Right, with_shift},
    {'d', Key::Left, with_shift},
};

// Finals of ESC O alone: the keypad's Enter and rxvt's Ctrl and an arrow.
constexpr KeyEntry ss3_finals[] = {
    {'M', Key::Enter},           {'a', Key::Up, with_ctrl},
    {'b', Key::Down, with_ctrl}, {'c', Key::Right, with_ctrl},
    {'d', Key::Left, with_ctrl},
};
// The keypad in application mode: ESC O p .. ESC O y are the digits, and a few operators.
constexpr std::string_view keypad_finals = "pqrstuvwxyjklmnoX";
constexpr std::u32string_view keypad_characters = U"0123456789*+,-./=";

// The VT220-style codes of ESC [ code ~ (and rxvt's $ ^ @ finals) that every family reads
// alike. Shift is set for the codes that rxvt and the Linux console use for Shift and a
// function key.
constexpr KeyEntry tilde_codes[] = {
    {1, Key::Home},
    {7, Key::Home},
    {2, Key::Insert},
    {3, Key::Delete},
    {4, Key::End},
    {8, Key::End},
    {5, Key::PageUp},
    {6, Key::PageDown},
    {11, Key::F1},
    {12, Key::F2},
    {13, Key::F3},
    {14, Key::F4},
    {15, Key::F5},
    {17, Key::F6},
    {18, Key::F7},
    {19, Key::F8},
    {20, Key::F9},
    {21, Key::F10},
    {25, Key::F3, with_shift},
    {26, Key::F4, with_shift},
    {28, Key::F5, with_shift},
    {29, Key::F6, with_shift},
    {31, Key::F7, with_shift},
    {32, Key::F8, with_shift},
    {33, Key::F9, with_shift},
    {34, Key::F10, with_shift},
};
// Codes 23 and 24, where the families part: xterm's F11 and F12 (also rxvt's with its shifted
// finals), rxvt's and the Linux console's Shift+F1 and Shift+F2.
constexpr KeyEntry f11_f12_codes[] = {{23, Key::F11}, {24, Key::F12}};
constexpr KeyEntry shift_f1_f2_codes[] = {{23, Key::F1, with_shift}, {24, Key::F2, with_shift}};

// A key given by its code point.
std::optional<KeyEvent> key_from_code_point(int code, Modifiers mods) {
    if (auto key = look_up(code_points, code, mods)) return key;
    // Below the blank are control characters, the private-use area holds the codes some
    // terminals give keys of their own (keypad, media keys).
    if (code < 0x20 || code > 0x10FFFF || (code >= 0xE000 && code < 0xF900)) return std::nullopt;
    return character(static_cast<char32_t>(code), mods);
}

// Numbers separated by ';'; an empty field is -1 (the default).
std::vector<int> parameters(std::string_view text) {
    std::vector<int> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        int value = -1;
        if (end > start) {
            auto [p, ec] = std::from_chars(text.data() + start, text.data() + end, value);
            if (ec != std::errc{} || p != text.data() + end) value = -1;
        }
        out.push_back(value);
        start = end + 1;
    }
    return out;
}

}  // namespace

struct KeyDecoder::Step {
    bool complete = false;
    std::size_t consumed = 0;
    std::optional<InputEvent> event;

    static Step incomplete() { return Step{}; }
    static Step done(std::size_t n, std::optional<InputEvent> e = std::nullopt) {
        return Step{true, n, std::move(e)};
    }
};

TerminalFamily terminal_family_from_name(std::string_view term) {
    if (term.find("rxvt") != std::string_view::npos || term.starts_with("Eterm"))
        return TerminalFamily::Rxvt;
    if (term == "linux" || term.starts_with("linux-")) return TerminalFamily::LinuxConsole;
    return TerminalFamily::Xterm;
}

void KeyDecoder::add_sequence(std::string bytes, const KeyEvent& event) {
    extra_.emplace(std::move(bytes), event);
}

void KeyDecoder::feed(std::string_view bytes) {
    pending_.append(bytes);
    decode(false);
}

void KeyDecoder::flush() {
    decode(true);
}

std::optional<InputEvent> KeyDecoder::next() {
    if (events_.empty()) return std::nullopt;
    InputEvent event = events_.front();
    events_.pop_front();
    return event;
}

void KeyDecoder::decode(bool final) {
    std::size_t at = 0;
    while (at < pending_.size()) {
        Step s = step(std::string_view(pending_).substr(at), final);
        if (!s.complete) break;
        if (s.event) events_.push_back(std::move(*s.event));
        at += s.consumed;
    }
    pending_.erase(0, at);
}

KeyDecoder::Step KeyDecoder::step(std::string_view bytes, bool final) {
    if (bytes[0] == kEsc) return step_escape(bytes, final);
    return step_character(bytes, final);
}

KeyDecoder::Step KeyDecoder::step_character(std::string_view bytes, bool final) const {
    auto c = static_cast<unsigned char>(bytes[0]);
    if (auto key = look_up(control_bytes, c)) return Step::done(1, *key);
    if (c < 0x20) return Step::done(1, character(control_characters[c], with_ctrl));
    if (c < 0x80) return Step::done(1, character(c));

    // UTF-8. A malformed byte is dropped; the bytes after it are decoded afresh.
    std::size_t length = 0;
    char32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
    } else {
        return Step::done(1);
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return final ? Step::done(bytes.size()) : Step::incomplete();
        auto cont = static_cast<unsigned char>(bytes[i]);
        if ((cont & 0xC0) != 0x80) return Step::done(i);
        code = (code << 6) | (cont & 0x3F);
    }
    static constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return Step::done(length);
    return Step::done(length, character(code));
}

KeyDecoder::Step KeyDecoder::step_escape(std::string_view bytes, bool final) {
    if (bytes.size() == 1) return final ? Step::done(1, special(Key::Escape)) : Step::incomplete();
    if (bytes[1] == '[') return step_csi(bytes, final);
    if (bytes[1] == 'O') return step_ss3(bytes, final);

    Modifiers alt{false, false, true};
    if (bytes[1] == kEsc) {
        // Esc before an escape sequence is Alt with that key (rxvt's Alt+arrows). Esc before a
        // lone Esc is two presses of Esc.
        Step rest = step_escape(bytes.substr(1), final);
        if (!rest.complete) return rest;
        if (rest.consumed == 1) return Step::done(1, special(Key::Escape));
        if (rest.event) rest.event = with_modifiers(std::move(*rest.event), alt);
        rest.consumed += 1;
        return rest;
    }
    Step rest = step_character(bytes.substr(1), final);
    if (!rest.complete) return rest;
    if (!rest.event) return Step::done(1, special(Key::Escape));
    return Step::done(1 + rest.consumed, with_modifiers(std::move(*rest.event), alt));
}

KeyDecoder::Step KeyDecoder::step_csi(std::string_view bytes, bool final) {
    KeyEvent alt_bracket = character(U'[', Modifiers{false, false, true});
    if (bytes.size() == 2) return final ? Step::done(2, alt_bracket) : Step::incomplete();

    // The Linux console's F1 to F5: ESC [ [ A ... ESC [ [ E.
    if (bytes[2] == '[') {
        if (bytes.size() < 4) return final ? Step::done(2, alt_bracket) : Step::incomplete();
        char k = bytes[3];
        if (k >= 'A' && k <= 'E')
            return Step::done(4, special(static_cast<Key>(static_cast<int>(Key::F1) + (k - 'A'))));
        return Step::done(4);
    }
    // The original mouse report: ESC [ M and three bytes, each 32 above its value.
    if (bytes[2] == 'M') {
        if (bytes.size() < 6) return final ? Step::done(bytes.size()) : Step::incomplete();
        int code = static_cast<unsigned char>(bytes[3]) - 32;
        int col = static_cast<unsigned char>(bytes[4]) - 33;
        int row = static_cast<unsigned char>(bytes[5]) - 33;
        return Step::done(6, mouse_event(code, col, row, (code & 3) == 3));
    }

    // Parameter bytes, intermediate bytes, one final byte. rxvt ends its shifted keys with '$',
    // which is an intermediate byte to everyone else; no terminal sends one as such.
    constexpr std::size_t longest = 64;
    bool intermediates = false;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        // Longer than any key: not a key. The cut is at a fixed place, so the result does not
        // depend on how the bytes were split into reads.
        if (i == longest) return Step::done(i);
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x30 && c <= 0x3F) continue;
        if (c == '$' || (c >= 0x40 && c <= 0x7E)) {
            std::optional<InputEvent> event;
            if (!intermediates) event = csi_event(bytes.substr(2, i - 2), static_cast<char>(c));
            if (!event) {
                auto extra = extra_.find(bytes.substr(0, i + 1));
                if (extra != extra_.end()) event = extra->second;
            }
            return Step::done(i + 1, std::move(event));
        }
        if (c >= 0x20 && c <= 0x2F) {
            intermediates = true;
            continue;
        }
        // Not a sequence after all: drop what came so far, decode the byte afresh.
        return Step::done(i);
    }
    return final ? Step::done(bytes.size()) : Step::incomplete();
}

KeyDecoder::Step KeyDecoder::step_ss3(std::string_view bytes, bool final) const {
    KeyEvent alt_o = character(U'O', Modifiers{false, false, true});
    if (bytes.size() == 2) return final ? Step::done(2, alt_o) : Step::incomplete();
    std::size_t i = 2;
    int modifier = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < 6) {
        modifier = modifier * 10 + (bytes[i] - '0');
        ++i;
    }
    if (i == bytes.size()) return final ? Step::done(i) : Step::incomplete();
    char c = bytes[i];
    Modifiers mods = modifiers_from_parameter(modifier);
    if (auto key = look_up(letter_finals, c, mods)) return Step::done(i + 1, *key);
    if (auto key = look_up(ss3_finals, c, mods)) return Step::done(i + 1, *key);
    if (auto k = keypad_finals.find(c); k != std::string_view::npos)
        return Step::done(i + 1, character(keypad_characters[k], mods));
    auto extra = extra_.find(bytes.substr(0, i + 1));
    if (extra != extra_.end()) return Step::done(i + 1, extra->second);
    // Alt+Shift+O and then some other key.
    if (i == 2) return Step::done(2, alt_o);
    return Step::done(i + 1);
}

std::optional<InputEvent> KeyDecoder::csi_event(std::string_view params, char final_byte) {
    if (!params.empty() && params[0] == '<') {
        if (final_byte != 'M' && final_byte != 'm') return std::nullopt;
        auto p = parameters(params.substr(1));
        if (p.size() != 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return std::nullopt;
        return mouse_event(p[0], p[1] - 1, p[2] - 1, final_byte == 'm');
    }
    // Other private markers are replies to queries, not keys.
    if (!params.empty() && params[0] >= 0x3C) return std::nullopt;

    auto p = parameters(params);
    auto param = [&](std::size_t k, int fallback) {
        return k < p.size() && p[k] >= 0 ? p[k] : fallback;
    };
    Modifiers mods = modifiers_from_parameter(param(1, 1));

    if (auto key = look_up(letter_finals, final_byte, mods)) return *key;
    if (auto key = look_up(csi_finals, final_byte, mods)) return *key;
    if (auto key = look_up(rxvt_shift_arrow_finals, final_byte)) return *key;
    if (final_byte == 'u') {
        auto key = key_from_code_point(param(0, 0), mods);
        if (!key) return std::nullopt;
        return *key;
    }
    if (std::string_view("~$^@").find(final_byte) == std::string_view::npos) return std::nullopt;

    int code = param(0, -1);
    // xterm's modifyOtherKeys: ESC [ 27 ; modifiers ; code ~.
    if (code == 27 && final_byte == '~' && p.size() == 3) {
        auto key = key_from_code_point(param(2, 0), mods);
        if (!key) return std::nullopt;
        return *key;
    }
    // rxvt's Shift+F11 and Shift+F12 share their codes with its Shift+F1 and Shift+F2.
    bool shifted_final = final_byte == '$' || final_byte == '@';
    std::optional<KeyEvent> key = look_up(
        shifted_final || family_ == TerminalFamily::Xterm ? f11_f12_codes : shift_f1_f2_codes,
        code);
    if (!key) key = look_up(tilde_codes, code);
    if (!key) return std::nullopt;
    if (final_byte == '$' || final_byte == '@') mods.shift = true;
    if (final_byte == '^' || final_byte == '@') mods.ctrl = true;
    key->mods = combine(key->mods, mods);
    return *key;
}

std::optional<InputEvent> KeyDecoder::mouse_event(int code, int col, int row, bool release) {
    // Wheel and the extra buttons: the programs have no use for them.
    if (code & (64 | 128)) return std::nullopt;
    MouseEvent event;
    event.at = CellPos{col < 0 ? 0 : col, row < 0 ? 0 : row};
    event.mods = Modifiers{(code & 4) != 0, (code & 16) != 0, (code & 8) != 0};
    int button = code & 3;
    if (code & 32) {
        event.action = MouseAction::Move;
        event.button = button == 2 ? MouseButton::Right : MouseButton::Left;
        return event;
    }
    if (button == 3) {  // the original encoding's release, which does not name the button
        event.action = MouseAction::Release;
        event.button = last_pressed_;
        return event;
    }
    if (button == 1) return std::nullopt;  // the middle button
    event.button = button == 2 ? MouseButton::Right : MouseButton::Left;
    event.action = release ? MouseAction::Release : MouseAction::Press;
    if (!release) last_pressed_ = event.button;
    return event;
}

namespace {

std::string prefixes(const Modifiers& mods) {
    std::string out;
    if (mods.shift) out += "shift+";
    if (mods.ctrl) out += "ctrl+";
    if (mods.alt) out += "alt+";
    return out;
}

// The names of the keys that are neither characters nor function keys.
constexpr std::pair<Key, std::string_view> key_names[] = {
    {Key::Escape, "ESC"},    {Key::Enter, "ENTER"},
    {Key::Tab, "TAB"},       {Key::Backspace, "BACKSPACE"},
    {Key::Delete, "DELETE"}, {Key::Insert, "INSERT"},
    {Key::Up, "UP"},         {Key::Down, "DOWN"},
    {Key::Left, "LEFT"},     {Key::Right, "RIGHT"},
    {Key::Home, "HOME"},     {Key::End, "END"},
    {Key::PageUp, "PAGEUP"}, {Key::PageDown, "PAGEDOWN"},
};

std::string key_name(const KeyEvent& key) {
    if (key.key == Key::Character) {
        if (key.ch == U' ') return "SPACE";
        std::string out;
        append_utf8(out, key.ch);
        return out;
    }
    for (const auto& [named, name] : key_names)
        if (named == key.key) return std::string(name);
    return "F" + std::to_string(static_cast<int>(key.key) - static_cast<int>(Key::F1) + 1);
}

}  // namespace

std::string event_text(const InputEvent& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event))
        return prefixes(key->mods) + key_name(*key);
    if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
        static constexpr std::array<const char*, 4> actions{"press", "release", "dblclick", "move"};
        std::string out = prefixes(mouse->mods) + actions[static_cast<int>(mouse->action)];
        if (mouse->action != MouseAction::Move)
            out += mouse->button == MouseButton::Left ? " left" : " right";
        return out + " " + std::to_string(mouse->at.col) + "," + std::to_string(mouse->at.row);
    }
    const auto& resize = std::get<ResizeEvent>(event);
    return "resize " + std::to_string(resize.size.cols) + "x" + std::to_string(resize.size.rows);
}

}  // namespace kvt::terminal
