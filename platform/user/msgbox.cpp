// Message boxes: a text, a caption, one to three buttons, an icon mark; modal.
#include "state.h"

#include <algorithm>

namespace kvt::user {

namespace {

// Lays out a message box in character cells, turns that into a dialog template, runs it modally
// and returns the id of the chosen button. The style bits pick the buttons and the icon mark, and
// the widest of wrapped text, button row and caption sets the width. The dialog's handler keeps
// its own copy of the button list and ends the dialog with one of those ids. Windows that a
// system-modal box disables are noted before the modal loop and enabled again after it.
struct Button {
    int id;
    const char* text;
};

// The order is both the left-to-right order on the screen and the order in which MB_DEFMASK
// counts. The list is never empty, which MessageBox needs when it computes buttons.size() - 1.
std::vector<Button> buttons_for(UINT style) {
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default:
            return {{IDOK, "OK"}};
    }
}

const char* icon_mark(UINT style) {
    switch (style & MB_ICONMASK) {
        case MB_ICONHAND:
            return "[X]";
        case MB_ICONQUESTION:
            return "[?]";
        case MB_ICONEXCLAMATION:
            return "[!]";
        case MB_ICONASTERISK:
            return "[i]";
        default:
            return nullptr;
    }
}

// Splits at line ends first, then wraps each line, so blank lines survive and empty text still
// gives one line. The width must be at least 1, or the wrapping loop would not shorten its rest.
std::vector<std::string> text_lines(std::string_view text, std::size_t width) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Dropping the first half of a CR LF pair makes the pair count as one break; a lone CR or
        // LF breaks a line too.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') {
            lines.emplace_back();
            continue;
        }
        lines.back() += c;
    }
    std::vector<std::string> out;
    for (auto& l : lines) {
        std::string rest = l;
        while (rest.size() > width) {
            // The search starts at index width itself, so a word that fills the line exactly stays
            // whole: with width 10, "abcdefghij kl" is cut at 10 into "abcdefghij" and "kl".
            std::size_t cut = rest.rfind(' ', width);
            // A word longer than the line is cut hard. A space at index 0 is no use as a break,
            // since it would yield an empty line.
            if (cut == std::string::npos || cut == 0) cut = width;
            out.push_back(rest.substr(0, cut));
            rest = rest.substr(std::min(rest.size(), cut + (rest[cut] == ' ' ? 1 : 0)));
        }
        out.push_back(rest);
    }
    return out;
}

}  // namespace

}  // namespace kvt::user

namespace kvt {

using namespace user;

int MessageBox(HWND owner, const char* text_in, const char* caption_in, UINT style) {
    auto& s = sys();
    std::string text = text_in ? text_in : "";
    std::string caption = caption_in ? caption_in : "Error";
    record_line("message " + ascii::escape_line_ends(text));

    auto buttons = buttons_for(style);
    const char* icon = icon_mark(style);
    int screen_cols = s.surface.cols();
    // 80 columns leave 68 for text. The floor of 10 also keeps a narrow screen from giving a
    // negative number, which would become huge in the cast to size_t.
    int max_text = std::max(10, screen_cols - 12);
    auto lines = text_lines(text, static_cast<std::size_t>(max_text));
    int text_cols = 0;
    for (auto& l : lines) text_cols = std::max(text_cols, static_cast<int>(l.size()));
    int icon_cols = icon ? 4 : 0;
    // Each button takes its label plus 4, at least 10, and a gap of 2: OK and Cancel come to 12 +
    // 12 = 24.
    int button_cols = 0;
    for (auto& b : buttons)
        button_cols += std::max(10, static_cast<int>(strip_mnemonic(b.text).size()) + 4) + 2;
    int cols = std::max({icon_cols + text_cols, button_cols, static_cast<int>(caption.size()) + 6});
    cols = std::min(cols + 4, screen_cols - 2);
    // One line of text gives 5 rows: text in row 1, a blank row 2, buttons in row 3.
    int rows = static_cast<int>(lines.size()) + 4;

    DialogTemplate t;
    t.name = ResName("#messagebox");
    t.caption = caption;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | ((style & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
    // A dialog unit is a quarter of a column across and an eighth of a row down, hence the factors
    // 4 and 8 here and in the items.
    t.cx = cols * 4;
    t.cy = rows * 8;
    if (icon) t.items.push_back({-1, "static", icon, 8, 8, 12, 8, SS_LEFT | SS_NOPREFIX});
    for (std::size_t i = 0; i < lines.size(); ++i)
        t.items.push_back({-1, "static", lines[i], (2 + icon_cols) * 4,
                           (1 + static_cast<int>(i)) * 8, text_cols * 4, 8,
                           SS_LEFTNOWORDWRAP | SS_NOPREFIX});
    // MB_DEFBUTTON2 shifts down to index 1. An index past the end falls on the last button.
    std::size_t def = std::min<std::size_t>((style & MB_DEFMASK) >> 8, buttons.size() - 1);
    // The 2 takes out the gap counted after the last button. With cols 40 and button_cols 24, x is
    // 9, and 9 columns stay free on either side.
    int x = (cols - button_cols + 2) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        int w = std::max(10, static_cast<int>(strip_mnemonic(buttons[i].text).size()) + 4);
        DWORD bs =
            (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        t.items.push_back(
            {buttons[i].id, "button", buttons[i].text, x * 4, (rows - 2) * 8, w * 4, 8, bs});
        x += w + 2;
    }
    bool has_cancel = std::any_of(buttons.begin(), buttons.end(),
                                  [](const Button& b) { return b.id == IDCANCEL; });
    bool ok_only = (style & MB_TYPEMASK) == MB_OK;
    int default_id = buttons[def].id;
    auto proc = std::make_shared<const DLGPROC>(
        [buttons, has_cancel, ok_only, default_id](HWND d, UINT msg, WPARAM w, LPARAM) -> BOOL {
            if (msg == WM_INITDIALOG) {
                // FALSE is returned after this, because TRUE would let the dialog set the focus
                // itself and undo the choice.
                set_dialog_focus(GetDlgItem(d, default_id));
                return FALSE;
            }
            if (msg != WM_COMMAND) return FALSE;
            int id = w;
            // Escape can send IDCANCEL to a box without a Cancel button. An OK-only box then
            // answers IDOK; others, such as Yes/No, stay open.
            if (id == IDCANCEL && !has_cancel) {
                if (ok_only) EndDialog(d, IDOK);
                return TRUE;
            }
            for (auto& b : buttons)
                if (b.id == id) EndDialog(d, id);
            return TRUE;
        });

    HWND saved_focus = s.focus;
    HWND box = create_dialog_window(0, t, owner, proc, 0, true, true);
    if (!box) return 0;
    must(box).dialog->message_text = text;
    must(box).dialog->message_style = style;
    // A system-modal box keeps every other window from input while it is open.
    std::vector<HWND> disabled;
    if (style & MB_SYSTEMMODAL) {
        must(box).topmost = true;
        restack();
        for (HWND t2 : s.top_levels)
            if (t2 != box && IsWindowEnabled(t2)) {
                // Only windows that were enabled are noted, so one that was disabled before the
                // box opened stays so afterwards.
                disabled.push_back(t2);
                EnableWindow(t2, FALSE);
            }
    }
    // Asked after the system-modal step: an owner disabled there counts as not enabled here and is
    // restored through the list instead.
    bool owner_enabled = owner && IsWindowEnabled(owner);
    if (owner_enabled) EnableWindow(owner, FALSE);
    s.message_boxes.push_back(box);
    if (find(box)) ShowWindow(box, SW_SHOWNORMAL);
    int result = run_modal_loop(box);
    std::erase(s.message_boxes, box);
    for (HWND d : disabled)
        if (find(d)) EnableWindow(d, TRUE);
    end_modal_dialog(box, owner, owner_enabled, saved_focus);
    return result;
}

}  // namespace kvt
