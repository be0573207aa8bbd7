// The dialog manager's keyboard: Tab and Shift+Tab over the tab stops, arrows within a group,
// Enter for the default button, Esc as IDCANCEL (or the Cancel button), and mnemonics by letter or
// Alt and letter.
#include "state.h"

#include <algorithm>
#include <cctype>

namespace kvt::user {

namespace {

// Handles dialog keys before the focused control sees them. IsDialogMessage asks the control,
// through WM_GETDLGCODE, which keys it wants for itself; the rest move the focus, press a button
// or look for a mnemonic. Buttons are pressed either by sending the dialog WM_COMMAND or by
// clicking the control with BM_CLICK.
LRESULT dlg_code(HWND h, const MSG* msg) {
    return SendMessage(h, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

void press(HWND dialog, int id, HWND control) {
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(control, BN_CLICKED));
}

// A focused button that is the default at that moment comes first, then the id the dialog reports
// as its default, and last IDOK, which is sent even if no such control exists.
void enter_key(HWND dialog) {
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus) && (dlg_code(focus, nullptr) & DLGC_DEFPUSHBUTTON)) {
        press(dialog, GetDlgCtrlID(focus), focus);
        return;
    }
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) {
        HWND button = GetDlgItem(dialog, LOWORD(def));
        // A disabled default button swallows Enter, but a default id with no control behind it is
        // still sent.
        if (!button || IsWindowEnabled(button)) press(dialog, LOWORD(def), button);
        return;
    }
    press(dialog, IDOK, GetDlgItem(dialog, IDOK));
}

void arrow_key(HWND dialog, bool previous) {
    HWND focus = GetFocus();
    if (!focus || !IsChild(dialog, focus)) return;
    HWND next = GetNextDlgGroupItem(dialog, focus, previous ? TRUE : FALSE);
    // The group search returns the same control when there is nowhere to go, so a lone radio
    // button is not clicked again.
    if (!next || next == focus) return;
    LRESULT code = dlg_code(next, nullptr);
    if (code & DLGC_RADIOBUTTON) {
        SetFocus(next);
        // A radio button reached by the keyboard is clicked: an automatic one checks itself,
        // a plain one tells the dialog, whose procedure checks it.
        if (find(next)) {
            if ((must(next).style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(next, BM_CLICK, 0, 0);
            else
                press(dialog, GetDlgCtrlID(next), next);
        }
    } else {
        set_dialog_focus(next);
    }
}

// The control whose text marks `letter` with '&', searched from after the focus onwards.
bool mnemonic(HWND dialog, char letter) {
    Window* d = find(dialog);
    if (!d || d->children.empty()) return false;
    int want = std::tolower(static_cast<unsigned char>(letter));
    // A copy, because the messages sent in the loop can change the list of children.
    std::vector<HWND> kids = d->children;
    auto n = kids.size();
    auto at = std::find(kids.begin(), kids.end(), GetFocus());
    // Starting after the focus lets controls that share a letter take turns; the focused one is
    // tried last.
    std::size_t start = at == kids.end() ? n - 1 : static_cast<std::size_t>(at - kids.begin());
    for (std::size_t k = 1; k <= n; ++k) {
        std::size_t i = (start + k) % n;
        HWND c = kids[i];
        Window* w = find(c);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
        LRESULT code = dlg_code(c, nullptr);
        // With SS_NOPREFIX an '&' is ordinary text and marks no letter.
        if ((code & DLGC_STATIC) && class_name_of(c) == "static" && (w->style & SS_NOPREFIX))
            continue;
        if (mnemonic_of(w->text) != want) continue;
        if (code & DLGC_STATIC) {  // a label: the focus goes to the control after it
            // Other labels and unusable controls are passed over, wrapping round at the end; j
            // stops short of n so the label is not reached again.
            for (std::size_t j = 1; j < n; ++j) {
                HWND next = kids[(i + j) % n];
                Window* nw = find(next);
                if (!nw || !(nw->style & WS_VISIBLE) || (nw->style & WS_DISABLED)) continue;
                if (dlg_code(next, nullptr) & DLGC_STATIC) continue;
                set_dialog_focus(next);
                break;
            }
        } else if (code & DLGC_BUTTON) {
            if (code & DLGC_RADIOBUTTON) SetFocus(c);
            if (find(c)) SendMessage(c, BM_CLICK, 0, 0);
        } else {
            set_dialog_focus(c);
        }
        // The letter counts as used even if a label found no control to pass the focus to.
        return true;
    }
    return false;
}

}  // namespace

}  // namespace kvt::user

namespace kvt {

using namespace user;

// TRUE means the message has been dealt with, including any dispatch, so the caller must not
// dispatch it again. FALSE is for messages that do not belong to this dialog.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !find(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    UINT m = msg->message;
    bool key = m == WM_KEYDOWN || m == WM_CHAR || m == WM_SYSCHAR;
    // WM_SYSKEYDOWN goes this way too, and translating it produces the WM_SYSCHAR handled further
    // down.
    if (!key) {
        TranslateMessage(msg);
        DispatchMessage(msg);
        return TRUE;
    }
    // The message itself goes along, so the control can decide about this particular key.
    LRESULT code = dlg_code(msg->hwnd, msg);
    if (code & DLGC_WANTMESSAGE) {
        TranslateMessage(msg);
        DispatchMessage(msg);
        return TRUE;
    }
    if (m == WM_KEYDOWN) {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (msg->wParam) {
            case VK_TAB:
                // Leaving the switch sends the key on to the control, which asked for it.
                if (code & DLGC_WANTTAB) break;
                set_dialog_focus(GetNextDlgTabItem(dialog, GetFocus(), shift ? TRUE : FALSE));
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (code & DLGC_WANTARROWS) break;
                arrow_key(dialog, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                return TRUE;
            case VK_RETURN:
                // Enter and Esc have no flag test of their own; a control keeps them only through
                // DLGC_WANTMESSAGE above.
                enter_key(dialog);
                return TRUE;
            case VK_ESCAPE:
                cancel_dialog(dialog);
                return TRUE;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
        return TRUE;
    }
    char c = static_cast<char>(msg->wParam);
    bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (m == WM_SYSCHAR) {
        if (letter && mnemonic(dialog, c)) return TRUE;
        // An unmatched Alt letter ends here with a beep and does not reach the control's
        // procedure.
        MessageBeep(0);
        return TRUE;
    }
    // A control that wants characters gets its letters as typing; there a mnemonic needs Alt.
    if (!(code & DLGC_WANTCHARS) && letter && mnemonic(dialog, c)) return TRUE;
    DispatchMessage(msg);
    return TRUE;
}

}  // namespace kvt
