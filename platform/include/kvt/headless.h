// The headless backend: no terminal; input from a script, events into a transcript.
//
// Script: one command a line; blank lines and lines starting with '#' are skipped. Words are
// separated by single blanks; a TEXT argument is the rest of the line after the blank that
// ends the word before it, exactly as written (possibly empty). The next command is taken only
// when the program waits for input with nothing queued. Commands act on the active window (see
// kvt/automation.h).
//
//   command N            posts WM_COMMAND N (lParam 0) to the frame window
//   key KEY              F1..F12, ESC, ENTER, TAB, SPACE, UP, DOWN, LEFT, RIGHT, HOME, END,
//                        BACKSPACE, DELETE or one printable character; prefixes shift+ ctrl+ alt+
//   type ID TEXT         replaces the text of edit control ID as typing would (its limit holds)
//   click ID             a mouse click on control ID
//   pick ID TEXT         a click on the list box item TEXT (toggles it in a multiple selection)
//   dblclick ID TEXT     a double click on that item
//   answer ok|cancel     presses that button of the active message box
//   insert L: DIR        drive L is the host directory DIR from now on
//   expect dialog NAME | message TEXT | text ID TEXT | checked ID | unchecked ID |
//          caption TEXT | grayed N | enabled N | cursor NAME
//   screen FILE          writes the screen as text, one line per row of cells
//
// The text of a list box, for `expect text`, is its selected items' texts joined by ", ".
// A failed expect, or a command that cannot act, ends the program with exit status 1 and one
// line on standard error ("SCRIPT:LINE: COMMAND: expected ..., found ..."); a script that ends
// while the program waits ends it with status 2. Transcript lines: "dialog NAME",
// "end NAME RESULT", "message TEXT", "help FILE COMMAND DATA", "exec CMDLINE".
#pragma once

#include <kvt/backend.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kvt {

struct HeadlessOptions {
    std::string script;      // the script file; empty: no input at all
    std::string transcript;  // the transcript file; empty: standard error
    CellSize size;
};

// Throws std::runtime_error when the script cannot be read or has a line that is no command,
// or when the transcript cannot be written.
std::unique_ptr<Backend> make_headless_backend(const HeadlessOptions& options);

// ---- The script language, for the backend and its tests -----------------------------------

enum class ScriptOp {
    Command,
    Key,
    Type,
    Click,
    Pick,
    DoubleClick,
    Answer,
    Insert,
    ExpectDialog,
    ExpectMessage,
    ExpectText,
    ExpectChecked,
    ExpectUnchecked,
    ExpectCaption,
    ExpectGrayed,
    ExpectEnabled,
    ExpectCursor,
    Screen,
};

struct ScriptCommand {
    int line = 0;
    std::string source;  // the line as written
    ScriptOp op = ScriptOp::Command;
    int number = 0;    // N or ID
    std::string text;  // TEXT, NAME, DIR, FILE, or "ok"/"cancel"
    char drive = 0;    // for insert
    KeyEvent key;      // for key
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// The commands of a script, or the first line that is not one.
std::variant<std::vector<ScriptCommand>, ScriptError> parse_script(std::string_view text);
// A KEY word of the script ("shift+TAB", "alt+y", "F1", "%"), or nothing.
std::optional<KeyEvent> parse_key(std::string_view word);

}  // namespace kvt
