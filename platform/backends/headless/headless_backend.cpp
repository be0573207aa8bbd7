// The headless backend: runs one script command each time the program waits for input and
// writes the transcript.
#include <kvt/automation.h>
#include <kvt/headless.h>
#include <kvt/kernel.h>
#include <kvt/user.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace kvt {

namespace {

namespace am = automation;

// A command that cannot act or an expectation that fails: what was wanted, what was there.
struct Mismatch {
    // Both are phrases that wait_input sets into one sentence, "expected X, found Y", so a new
    // command should word them to read well there.
    std::string expected;
    std::string found;
};

std::string in_quotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// The text `expect text` compares: a list box's selected items, any other window's text.
std::string control_text(HWND control) {
    // The class name decides what counts as text, because a list box shows its content as items
    // and not as window text.
    char cls[32];
    GetClassName(control, cls, sizeof cls);
    if (std::string_view(cls) != "listbox") return window_text(control);
    std::string out;
    // An error result of LB_ERR, -1, makes the loop below run zero times and gives an empty text.
    LRESULT n = SendMessage(control, LB_GETCOUNT, 0, 0);
    // LB_GETSEL is positive for a selected item, 0 for an unselected one and -1 on an error.
    // Selected items "A" and "C" come out in list order as "A, C", and no selection as an empty
    // string.
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessage(control, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) {
            if (!out.empty()) out += ", ";
            out += list_box_text(control, static_cast<int>(i));
        }
    return out;
}

// The comparison heeds case, and the callers pass lower-case names. A class name cut short by the
// 32-byte buffer cannot equal the short names asked for.
bool is_class(HWND h, std::string_view name) {
    char cls[32];
    GetClassName(h, cls, sizeof cls);
    return std::string_view(cls) == name;
}

// The constructor loads the whole script. After that each wait_input takes one command, run acts
// on the windows or checks them, and the outcome becomes an input event, an empty result or the
// end of the process. Only a key command yields an event; the others work on the program directly.
class HeadlessBackend : public Backend {
  public:
    // Fails by exception when the script cannot be read or parsed or the transcript cannot be
    // opened. Without a script the command list stays empty, so the first wait ends the run.
    explicit HeadlessBackend(const HeadlessOptions& options) : size_(options.size) {
        script_name_ = options.script.empty() ? "(no script)" : options.script;
        if (!options.script.empty()) {
            std::ifstream in(options.script, std::ios::binary);
            if (!in) throw std::runtime_error("cannot read the script " + options.script);
            std::stringstream all;
            all << in.rdbuf();
            // The whole script is parsed before the transcript is opened, so a syntax error on the
            // last line stops the run before any command acts and leaves an existing transcript
            // untruncated.
            auto parsed = parse_script(all.str());
            if (auto* err = std::get_if<ScriptError>(&parsed))
                throw std::runtime_error(options.script + ":" + std::to_string(err->line) + ": " +
                                         err->message);
            commands_ = std::get<std::vector<ScriptCommand>>(std::move(parsed));
        }
        if (!options.transcript.empty()) {
            file_.open(options.transcript, std::ios::binary | std::ios::trunc);
            if (!file_)
                throw std::runtime_error("cannot write the transcript " + options.transcript);
        }
    }

    CellSize initial_size() override { return size_; }

    // Nothing is drawn, but the recorded changes still have to be dropped once a frame counts as
    // shown.
    void present(Surface& surface) override { surface.clear_changes(); }

    // Polling never takes a command; the script advances only when the program really waits.
    std::optional<InputEvent> poll_input() override { return std::nullopt; }

    // The timeout is ignored, since a command is at hand at once or the run is over. An empty
    // result means the command has acted without producing an event.
    std::optional<InputEvent> wait_input(std::optional<std::chrono::milliseconds>) override {
        // Running out of commands ends the process with status 2, which a caller can tell from
        // status 1 for a failed command.
        if (next_ >= commands_.size())
            finish(2, script_name_ + ": the script ended while the program waits for input");
        // The index moves on before the command runs, so a wait entered while run is still working
        // takes the following command and not this one again. The reference stays valid because
        // the list does not change after construction.
        const ScriptCommand& c = commands_[next_++];
        auto result = run(c);
        if (auto* m = std::get_if<Mismatch>(&result))
            finish(1, script_name_ + ":" + std::to_string(c.line) + ": " + c.source +
                          ": expected " + m->expected + ", found " + m->found);
        return std::get<std::optional<InputEvent>>(result);
    }

    void record(std::string_view line) override {
        // Without a transcript file the lines go to standard error. Flushing after each one keeps
        // the transcript complete up to the point where the program stops.
        std::ostream& out = file_.is_open() ? static_cast<std::ostream&>(file_) : std::cerr;
        out << line << '\n';
        out.flush();
    }

  private:
    using Outcome = std::variant<std::optional<InputEvent>, Mismatch>;

    // std::exit does not unwind the stack, so the destructors of this object and of the callers'
    // locals do not run here; the transcript is flushed by hand first.
    [[noreturn]] void finish(int status, const std::string& line) {
        if (file_.is_open()) file_.flush();
        std::cerr << line << std::endl;
        std::exit(status);
    }

    // The first alternative of Outcome holding no event: the command succeeded and there is no
    // input to hand on.
    static Outcome acted() { return std::optional<InputEvent>(); }

    // The control `id` of the active window, for commands that act on one.
    static std::variant<HWND, Mismatch> control_in_active(int id) {
        // The active window is asked for afresh on each call, so a dialog opened by an earlier
        // command is the one searched.
        auto active = am::active_window();
        HWND c = am::find_control(active.hwnd, id);
        if (!c)
            return Mismatch{"a control " + std::to_string(id) + " in " + am::describe(active),
                            "none"};
        return c;
    }

    // Returns nothing when the control can be used. Hidden is tested first, so a control both
    // hidden and disabled is reported as hidden. The acting commands call this because they would
    // otherwise reach a control a user could not.
    static std::optional<Mismatch> usable(HWND c, int id) {
        if (!IsWindowVisible(c))
            return Mismatch{"control " + std::to_string(id) + " visible", "it hidden"};
        if (!IsWindowEnabled(c))
            return Mismatch{"control " + std::to_string(id) + " enabled", "it disabled"};
        return std::nullopt;
    }

    // Shared by pick and dblclick, which differ only in `twice`. The item is found by its text,
    // but then clicked with the mouse, so the list box handles it like a user's click.
    static Outcome pick(const ScriptCommand& c, bool twice) {
        auto found = control_in_active(c.number);
        if (auto* m = std::get_if<Mismatch>(&found)) return *m;
        HWND list = std::get<HWND>(found);
        if (!is_class(list, "listbox"))
            return Mismatch{"a list box " + std::to_string(c.number), "a window of another class"};
        if (auto m = usable(list, c.number)) return *m;
        int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        int index = -1;
        // The text must match exactly, and the first of several equal items wins.
        for (int i = 0; i < n && index < 0; ++i)
            if (list_box_text(list, i) == c.text) index = i;
        if (index < 0)
            return Mismatch{
                "an item " + in_quotes(c.text) + " in list box " + std::to_string(c.number),
                "none"};
        // Scrolled into view first, as a user would.
        RECT item, client;
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&item));
        GetClientRect(list, &client);
        // The test uses the same offset of 8 as the click below. With a client height of 100, an
        // item at top 90 gives 98 and is clicked where it is; one at top 96 gives 104 and is
        // scrolled first.
        if (item.top < 0 || item.top + 8 >= client.bottom) {
            SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
            // Scrolling moves the item, so its old rectangle would put the click in the wrong
            // place.
            SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&item));
        }
        am::click(list, POINT{item.left + 4, item.top + 8}, twice);
        return acted();
    }

    // Carries out one command or checks one expectation. A Mismatch ends the run in wait_input, so
    // a case returns it as soon as a precondition fails.
    Outcome run(const ScriptCommand& c) {
        auto active = am::active_window();
        switch (c.op) {
            case ScriptOp::Command: {
                HWND frame = am::frame_window();
                if (!frame) return Mismatch{"a frame window", "none"};
                // Posted, not sent: the command waits in the queue until the program's message
                // loop fetches it, after this call has returned.
                PostMessage(frame, WM_COMMAND, static_cast<WPARAM>(c.number), 0);
                return acted();
            }
            case ScriptOp::Key:
                // The key is handed back as input, so it takes the program's ordinary keyboard
                // path.
                return std::optional<InputEvent>(c.key);
            case ScriptOp::Type: {
                auto found = control_in_active(c.number);
                if (auto* m = std::get_if<Mismatch>(&found)) return *m;
                HWND edit = std::get<HWND>(found);
                if (!is_class(edit, "edit"))
                    return Mismatch{"an edit control " + std::to_string(c.number),
                                    "a window of another class"};
                if (auto m = usable(edit, c.number)) return *m;
                // Focus comes first, so the edit control handles the characters as the focused
                // window.
                SetFocus(edit);
                // Selects the whole text, from 0 in the low word to 0xFFFF in the high word, so
                // the first character typed replaces the old content.
                SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
                // With no character to replace the selection, a backspace (8) deletes it; `type`
                // with an empty text thus clears the field.
                if (c.text.empty()) SendMessage(edit, WM_CHAR, 8, 1);
                // Handling a character may destroy the control, so it is checked again before each
                // one. The cast keeps characters above 0x7F from turning negative.
                for (char ch : c.text)
                    if (IsWindow(edit))
                        SendMessage(edit, WM_CHAR, static_cast<unsigned char>(ch), 1);
                return acted();
            }
            case ScriptOp::Click: {
                auto found = control_in_active(c.number);
                if (auto* m = std::get_if<Mismatch>(&found)) return *m;
                HWND control = std::get<HWND>(found);
                if (auto m = usable(control, c.number)) return *m;
                RECT r;
                // A client rectangle starts at 0,0, so half of right and bottom is the centre: 80
                // by 28 gives 40,14.
                GetClientRect(control, &r);
                am::click(control, POINT{r.right / 2, r.bottom / 2}, false);
                return acted();
            }
            case ScriptOp::Pick:
                return pick(c, false);
            case ScriptOp::DoubleClick:
                return pick(c, true);
            case ScriptOp::Answer: {
                if (active.kind != am::ActiveKind::MessageBox)
                    return Mismatch{"a message box", am::describe(active)};
                // The parser lets only "ok" and "cancel" through, so whatever is not "ok" here is
                // cancel.
                int id = c.text == "ok" ? IDOK : IDCANCEL;
                HWND button = GetDlgItem(active.hwnd, id);
                if (!button)
                    return Mismatch{"a button " + c.text + " in " + am::describe(active), "none"};
                RECT r;
                GetClientRect(button, &r);
                am::click(button, POINT{r.right / 2, r.bottom / 2}, false);
                return acted();
            }
            case ScriptOp::Insert: {
                std::error_code ec;
                // The error_code overload turns a failed lookup into a plain false, which is
                // reported as a mismatch and not thrown.
                if (!std::filesystem::is_directory(c.text, ec))
                    return Mismatch{"a host directory " + c.text, "none"};
                // The absolute path keeps the drive on the same directory if the current directory
                // changes later.
                set_drive(c.drive, std::filesystem::absolute(c.text, ec));
                return acted();
            }
            case ScriptOp::ExpectDialog: {
                bool dialog = active.kind == am::ActiveKind::ModalDialog ||
                              active.kind == am::ActiveKind::ModelessDialog;
                // A dialog with an empty template name fails the check on its own, before names
                // are compared.
                std::string name = dialog ? am::dialog_template_name(active.hwnd) : "";
                if (!dialog || ResName(name).text().empty() ||
                    !ResName(name).matches(ResName(c.text)))
                    return Mismatch{"dialog " + c.text, am::describe(active)};
                return acted();
            }
            case ScriptOp::ExpectMessage:
                if (active.kind != am::ActiveKind::MessageBox ||
                    am::message_box_text(active.hwnd) != c.text)
                    return Mismatch{"message box " + in_quotes(c.text), am::describe(active)};
                return acted();
            case ScriptOp::ExpectText: {
                // The active window is searched first, then the other top-level windows in order,
                // so when an id occurs twice the active window's control is taken. Unlike the
                // acting commands, this one also reads hidden or disabled controls.
                HWND control = am::find_control(active.hwnd, c.number);
                for (HWND top : am::top_level_windows()) {
                    if (control) break;
                    control = am::find_control(top, c.number);
                }
                if (!control) return Mismatch{"a control " + std::to_string(c.number), "none"};
                std::string text = control_text(control);
                if (text != c.text)
                    return Mismatch{"text " + in_quotes(c.text), "text " + in_quotes(text)};
                return acted();
            }
            case ScriptOp::ExpectChecked:
            case ScriptOp::ExpectUnchecked: {
                auto found = control_in_active(c.number);
                if (auto* m = std::get_if<Mismatch>(&found)) return *m;
                // Any nonzero state counts as checked, the indeterminate state of a three-state
                // box included.
                bool checked = SendMessage(std::get<HWND>(found), BM_GETCHECK, 0, 0) != 0;
                bool want = c.op == ScriptOp::ExpectChecked;
                if (checked != want)
                    return Mismatch{std::string(want ? "checked" : "unchecked"),
                                    std::string(checked ? "checked" : "unchecked")};
                return acted();
            }
            case ScriptOp::ExpectCaption: {
                HWND frame = am::frame_window();
                if (!frame) return Mismatch{"a frame window", "none"};
                std::string caption = window_text(frame);
                if (caption != c.text)
                    return Mismatch{"caption " + in_quotes(c.text),
                                    "caption " + in_quotes(caption)};
                return acted();
            }
            case ScriptOp::ExpectGrayed:
            case ScriptOp::ExpectEnabled: {
                HWND frame = am::frame_window();
                UINT state =
                    frame ? GetMenuState(GetMenu(frame), static_cast<UINT>(c.number), MF_BYCOMMAND)
                          : static_cast<UINT>(-1);
                // This must come before the flag tests: -1 has all bits set and would pass for a
                // grayed item.
                if (state == static_cast<UINT>(-1))
                    return Mismatch{"menu command " + std::to_string(c.number) + " of the frame",
                                    "none"};
                // An item with MF_DISABLED but not MF_GRAYED is neither grayed nor enabled here,
                // so it fails both expectations and is reported as "disabled".
                bool grayed = (state & MF_GRAYED) != 0;
                bool enabled = !(state & (MF_GRAYED | MF_DISABLED));
                if (c.op == ScriptOp::ExpectGrayed && !grayed)
                    return Mismatch{"grayed", enabled ? "enabled" : "disabled"};
                if (c.op == ScriptOp::ExpectEnabled && !enabled)
                    return Mismatch{"enabled", grayed ? "grayed" : "disabled"};
                return acted();
            }
            case ScriptOp::ExpectCursor: {
                std::string name = cursor_name(GetCursor());
                if (!ResName(name).matches(ResName(c.text)))
                    return Mismatch{"cursor " + c.text, "cursor " + (name.empty() ? "none" : name)};
                return acted();
            }
            case ScriptOp::Screen: {
                // An existing file is overwritten, so two screen commands with the same name leave
                // only the later picture.
                std::ofstream out(c.text, std::ios::binary | std::ios::trunc);
                if (!out) return Mismatch{"a writable file " + c.text, "none"};
                out << screen_surface().text();
                return acted();
            }
        }
        return acted();
    }

    CellSize size_;
    std::string script_name_;
    std::vector<ScriptCommand> commands_;
    // Index of the next command to run; it only grows, and equals the size of commands_ when the
    // script is used up.
    std::size_t next_ = 0;
    // Open only when a transcript was named; record and finish ask is_open to tell.
    std::ofstream file_;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const HeadlessOptions& options) {
    return std::make_unique<HeadlessBackend>(options);
}

}  // namespace kvt
