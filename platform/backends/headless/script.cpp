// The script language of headless runs: parsing lines into commands.
#include <kvt/ascii.h>
#include <kvt/headless.h>

#include <cctype>
#include <charconv>
#include <optional>

namespace kvt {

namespace {

// Takes the next word (up to the next blank) off `rest`; the blank that ends it goes too.
std::string_view take_word(std::string_view& rest) {
    // Only a single blank is removed. From "5  x" the word is "5" and " x" remains, so a text
    // argument keeps its own leading blanks; a leading blank yields an empty word.
    auto blank = rest.find(' ');
    std::string_view word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    return word;
}

// The whole word must be a decimal number that fits an int: "12" and "-1" pass, while "12x", "+1",
// an empty word and an overflowing value give nothing.
std::optional<int> number(std::string_view word) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
    return v;
}

// `ch` is nonzero only for names that stand for a character, such as SPACE; the other keys are
// told apart by `key` alone.
struct KeyName {
    const char* name;
    Key key;
    char32_t ch;
};

constexpr KeyName key_names[] = {
    {"F1", Key::F1, 0},
    {"F2", Key::F2, 0},
    {"F3", Key::F3, 0},
    {"F4", Key::F4, 0},
    {"F5", Key::F5, 0},
    {"F6", Key::F6, 0},
    {"F7", Key::F7, 0},
    {"F8", Key::F8, 0},
    {"F9", Key::F9, 0},
    {"F10", Key::F10, 0},
    {"F11", Key::F11, 0},
    {"F12", Key::F12, 0},
    {"ESC", Key::Escape, 0},
    {"ENTER", Key::Enter, 0},
    {"TAB", Key::Tab, 0},
    {"SPACE", Key::Character, U' '},
    {"UP", Key::Up, 0},
    {"DOWN", Key::Down, 0},
    {"LEFT", Key::Left, 0},
    {"RIGHT", Key::Right, 0},
    {"HOME", Key::Home, 0},
    {"END", Key::End, 0},
    {"BACKSPACE", Key::Backspace, 0},
    {"DELETE", Key::Delete, 0},
};

}  // namespace

// Strips modifier prefixes in any order and case, then reads what is left as one character or a
// key name. "ctrl+shift+F4" loses "ctrl+" in the first pass and "shift+" in the second, and a
// third pass finds nothing more, leaving "F4".
std::optional<KeyEvent> parse_key(std::string_view word) {
    KeyEvent e;
    for (bool more = true; more;) {
        more = false;
        for (auto [prefix, flag] :
             {std::pair{"shift+", &e.mods.shift}, std::pair{"ctrl+", &e.mods.ctrl},
              std::pair{"alt+", &e.mods.alt}}) {
            std::string_view p(prefix);
            // A prefix is taken only if something follows it, so "ctrl++" is Ctrl with the plus
            // key, while a bare "ctrl+" is no key at all.
            if (word.size() > p.size() && ascii::iequal(word.substr(0, p.size()), p)) {
                *flag = true;
                word.remove_prefix(p.size());
                more = true;
            }
        }
    }
    if (word.size() == 1) {
        auto c = static_cast<unsigned char>(word[0]);
        // Only printable ASCII is accepted. The letter's case is kept as written and does not set
        // the shift flag.
        if (c < 0x20 || c >= 0x7F) return std::nullopt;
        e.key = Key::Character;
        e.ch = c;
        return e;
    }
    for (auto& k : key_names)
        if (ascii::iequal(word, k.name)) {
            e.key = k.key;
            e.ch = k.ch;
            return e;
        }
    return std::nullopt;
}

// Reads line by line and stops at the first error, so the result is either the full list of
// commands or one error, never a partial list.
std::variant<std::vector<ScriptCommand>, ScriptError> parse_script(std::string_view all) {
    std::vector<ScriptCommand> out;
    int line_no = 0;
    while (!all.empty()) {
        auto nl = all.find('\n');
        std::string_view line = all.substr(0, nl);
        all = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
        // Counted before blank and comment lines are skipped, so reported numbers match the file.
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A comment needs its # in the first column; after a blank, the line is parsed as a
        // command and rejected.
        if (line.empty() || line.front() == '#') continue;
        ScriptCommand c;
        c.line = line_no;
        c.source = line;
        std::string_view rest = line;
        std::string_view verb = take_word(rest);
        auto fail = [&](std::string why) { return ScriptError{line_no, std::move(why)}; };
        // Takes the id off `rest` and keeps the remainder untouched, inner and trailing blanks
        // included. The text may be empty: "type 5" parses, and the backend then clears the field.
        auto id_then_text = [&](ScriptOp op) -> std::optional<ScriptError> {
            auto id = number(take_word(rest));
            if (!id) return fail("expected a control id");
            c.op = op;
            c.number = *id;
            c.text = rest;
            return std::nullopt;
        };
        // The entire remainder must be the number, so "click 5 x" and even a trailing blank are
        // errors.
        auto just_number = [&](ScriptOp op, const char* what) -> std::optional<ScriptError> {
            auto n = number(rest);
            if (!n) return fail(std::string("expected ") + what);
            c.op = op;
            c.number = *n;
            return std::nullopt;
        };
        // Set by the two helpers above and looked at once after the chain of verbs, before the
        // command is stored.
        std::optional<ScriptError> error;
        if (verb == "command") {
            error = just_number(ScriptOp::Command, "a command number");
        } else if (verb == "key") {
            auto k = parse_key(rest);
            if (!k) return fail("not a key: " + std::string(rest));
            c.op = ScriptOp::Key;
            c.key = *k;
        } else if (verb == "type") {
            error = id_then_text(ScriptOp::Type);
        } else if (verb == "click") {
            error = just_number(ScriptOp::Click, "a control id");
        } else if (verb == "pick") {
            error = id_then_text(ScriptOp::Pick);
        } else if (verb == "dblclick") {
            error = id_then_text(ScriptOp::DoubleClick);
        } else if (verb == "answer") {
            // The backend treats any answer but "ok" as cancel, so other words have to be stopped
            // here.
            if (rest != "ok" && rest != "cancel")
                return fail("expected answer ok or answer cancel");
            c.op = ScriptOp::Answer;
            c.text = rest;
        } else if (verb == "insert") {
            std::string_view drive = take_word(rest);
            // For "insert a: /tmp/my disk" the drive becomes 'A' and the text "/tmp/my disk"; the
            // directory may contain blanks because it is the rest of the line.
            if (drive.size() != 2 || drive[1] != ':' ||
                !std::isalpha(static_cast<unsigned char>(drive[0])) || rest.empty())
                return fail("expected insert L: DIR");
            c.op = ScriptOp::Insert;
            c.drive = ascii::to_upper(drive[0]);
            c.text = rest;
        } else if (verb == "screen") {
            if (rest.empty()) return fail("expected a file name");
            c.op = ScriptOp::Screen;
            c.text = rest;
        } else if (verb == "expect") {
            std::string_view what = take_word(rest);
            if (what == "dialog") {
                c.op = ScriptOp::ExpectDialog;
                c.text = rest;
            } else if (what == "message") {
                c.op = ScriptOp::ExpectMessage;
                c.text = rest;
            } else if (what == "text") {
                error = id_then_text(ScriptOp::ExpectText);
            } else if (what == "checked") {
                error = just_number(ScriptOp::ExpectChecked, "a control id");
            } else if (what == "unchecked") {
                error = just_number(ScriptOp::ExpectUnchecked, "a control id");
            } else if (what == "caption") {
                c.op = ScriptOp::ExpectCaption;
                c.text = rest;
            } else if (what == "grayed") {
                error = just_number(ScriptOp::ExpectGrayed, "a command number");
            } else if (what == "enabled") {
                error = just_number(ScriptOp::ExpectEnabled, "a command number");
            } else if (what == "cursor") {
                c.op = ScriptOp::ExpectCursor;
                c.text = rest;
            } else {
                return fail("no such expectation: " + std::string(what));
            }
        } else {
            return fail("no such command: " + std::string(verb));
        }
        if (error) return *error;
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace kvt
