// Dialogs from templates: creation, the modal loop, ending, the default dialog procedure and
// the calls on dialog items.
#include "state.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kvt::user {

namespace {

// Builds dialogs from templates, runs them, and answers what their procedures leave unhandled.
// create_dialog_window makes the window, attaches its DialogState, creates the controls and only
// then installs the procedure and sends WM_INITDIALOG. For a modal dialog, DialogBoxParam then
// loops until EndDialog sets the ended flag, and afterwards restores the owner and the focus. Sent
// messages can destroy a dialog, so handles are looked up again after calls that may run a
// procedure.
constexpr int du_x = 2;  // pixels per horizontal dialog unit: a quarter of a cell
constexpr int du_y = 2;  // pixels per vertical dialog unit: an eighth of a cell

// Null means either that the window is gone or that it carries no dialog state.
DialogState* dialog_of(HWND h) {
    Window* w = find(h);
    return w ? w->dialog.get() : nullptr;
}

// The template size describes the client area, so the frame is added: cx 100 becomes 200 pixels
// plus the left and right insets. Each call centres the dialog again.
void place_dialog(HWND h, const DialogTemplate& t) {
    Window& w = must(h);
    Insets in = nonclient_insets(w);
    int width = t.cx * du_x + in.left + in.right;
    int height = t.cy * du_y + in.top + in.bottom;
    SetWindowPos(h, 0, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    centre_over_owner(h);
}

// A dialog taller than the screen gives up rows that none of its controls touches, blank rows
// in runs first and then single ones from the bottom up, as many as it takes to fit (or as it
// has). The controls below each row given up move up with it.
DialogTemplate squeezed_to_screen(HWND h, const DialogTemplate& t) {
    // These are measured from the real window, so place_dialog must have run first.
    RECT whole = screen_rect(must(h)), client = client_screen_rect(must(h));
    int rows = cells_of(whole).rows.end - cells_of(whole).rows.first;
    // The excess is counted in whole character rows: 27 rows on a screen of 25 gives 2.
    int over = rows - GetSystemMetrics(SM_CYSCREEN) / pixels_per_cell_y;
    if (over <= 0) return t;
    CellSpan inside = cells_of(client).rows;
    std::vector<bool> used(static_cast<std::size_t>(std::max(0, inside.end - inside.first)));
    for (const auto& item : t.items) {
        CellSpan span =
            cell_rows(client.top + item.y * du_y, client.top + (item.y + item.cy) * du_y);
        // Clipping to the client rows keeps a control that sticks out of the dialog from indexing
        // past the vector.
        for (int r = std::max(span.first, inside.first); r < std::min(span.end, inside.end); ++r)
            used[static_cast<std::size_t>(r - inside.first)] = true;
    }
    std::vector<int> removed;  // rows of the client area, from 0
    auto free_at = [&](int r) {
        return r >= 0 && r < static_cast<int>(used.size()) && !used[static_cast<std::size_t>(r)] &&
               std::find(removed.begin(), removed.end(), r) == removed.end();
    };
    // The first pass takes a blank row only if the row above is blank too, so a run of three loses
    // two and a gap remains. The second pass takes the single rows, if that was not enough.
    for (int pass = 0; pass < 2 && static_cast<int>(removed.size()) < over; ++pass)
        for (int r = static_cast<int>(used.size()) - 1;
             r >= 0 && static_cast<int>(removed.size()) < over; --r)
            if (free_at(r) && (pass == 1 || free_at(r - 1))) removed.push_back(r);
    if (removed.empty()) return t;
    DialogTemplate out = t;
    // A vertical unit is an eighth of a cell, so one row is 8 units.
    constexpr int du_per_row = pixels_per_cell_y / du_y;
    for (auto& item : out.items) {
        int first =
            cell_rows(client.top + item.y * du_y, client.top + (item.y + item.cy) * du_y).first -
            inside.first;
        // Only removed rows above the control count: with rows 2 and 5 gone, a control starting at
        // row 4 moves up 8 units and one at row 6 moves up 16.
        item.y -= du_per_row * static_cast<int>(std::count_if(removed.begin(), removed.end(),
                                                              [&](int r) { return r < first; }));
    }
    out.cy -= du_per_row * static_cast<int>(removed.size());
    return out;
}

}  // namespace

void set_dialog_focus(HWND control) {
    if (!control) return;
    SetFocus(control);
    // SetFocus may have destroyed the control, so it is checked first. A control that reports
    // DLGC_HASSETSEL, such as an edit field, gets its whole text selected, ready to be typed over.
    if (find(control) && (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

// Returns 0 if a window cannot be made, and also if the dialog is destroyed while it is being set
// up; a handle returned here was alive at the last check.
HWND create_dialog_window(HINSTANCE instance, const DialogTemplate& t, HWND owner,
                          std::shared_ptr<const DLGPROC> proc, LPARAM init, bool modal,
                          bool is_message_box) {
    // The window starts hidden whatever the template says, so it is not seen before its controls
    // and WM_INITDIALOG are done.
    DWORD style = t.style & ~WS_VISIBLE & ~WS_CHILD;
    if (!(style & WS_POPUP)) style |= WS_POPUP;
    HWND h = CreateWindowEx(0, "#32770", t.caption.c_str(), style, 0, 0, 0, 0, owner, 0, instance,
                            nullptr);
    if (!h) return 0;
    auto d = std::make_unique<DialogState>();
    d->template_name = t.name.text();
    d->modal = modal;
    d->is_message_box = is_message_box;
    must(h).dialog = std::move(d);
    if (t.style & DS_SYSMODAL) must(h).topmost = true;
    place_dialog(h, t);
    const DialogTemplate fitted = squeezed_to_screen(h, t);
    // A changed height means rows were given up, so the window is sized and centred again before
    // any control is placed.
    if (fitted.cy != t.cy) place_dialog(h, fitted);
    if (!is_message_box) record_line("dialog " + t.name.text());

    for (const auto& item : fitted.items) {
        DWORD s = item.style | WS_CHILD | WS_VISIBLE;
        HWND c = CreateWindowEx(0, item.class_name.c_str(), item.text.c_str(), s, item.x * du_x,
                                item.y * du_y, item.cx * du_x, item.cy * du_y, h,
                                static_cast<HMENU>(item.id), instance, nullptr);
        // Creating a control can run code that destroys the dialog; then nothing is left to clean
        // up. If only the control failed, the half-built dialog is destroyed below.
        if (!find(h)) return 0;
        if (!c) {
            DestroyWindow(h);
            return 0;
        }
        // The first default push button wins; an id of 0 stands for none so far.
        if (!dialog_of(h)->default_id && item.class_name.size() == 6 &&
            iequal(item.class_name, "button") && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            dialog_of(h)->default_id = item.id;
    }
    // Installed only now, so the procedure is not called for messages sent while the controls were
    // being created.
    dialog_of(h)->proc = std::move(proc);
    if (!modal) sys().modeless_dialogs.push_back(h);
    HWND first = GetNextDlgTabItem(h, 0, FALSE);
    LRESULT focus_default = SendMessage(h, WM_INITDIALOG, first, init);
    if (!find(h)) return 0;
    // A zero result means the procedure has placed the focus itself. IsChild covers a control that
    // the procedure removed.
    if (focus_default && first && IsChild(h, first)) set_dialog_focus(first);
    if (!find(h)) return 0;
    // A modal dialog is shown by DialogBoxParam instead, after its owner has been disabled.
    if (!modal && (t.style & WS_VISIBLE)) ShowWindow(h, SW_SHOWNORMAL);
    return find(h) ? h : 0;
}

namespace {

// Accepts a visible, enabled push button by its label, without mnemonic marks and outer spaces: "
// &Stop " counts as "Stop". The class name compared is the registered spelling, whatever case the
// window was created with.
bool labelled_cancel(const Window& w) {
    if (class_name_of(w.handle) != "button") return false;
    DWORD kind = w.style & BS_TYPEMASK;
    if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) return false;
    if (!(w.style & WS_VISIBLE) || (w.style & WS_DISABLED)) return false;
    std::string label = strip_mnemonic(w.text);
    auto first = label.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    label = label.substr(first, label.find_last_not_of(' ') - first + 1);
    return iequal(label, "Cancel") || iequal(label, "Stop");
}

}  // namespace

// Cancelling has three stages: a disabled IDCANCEL button blocks it with a beep, otherwise the
// dialog is sent IDCANCEL, and if that is not handled a button labelled as cancelling is clicked.
// The IDCANCEL command is sent even when no such button exists.
void cancel_dialog(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return;
    }
    // Nonzero means the procedure dealt with the command, so no other button is tried.
    if (SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELONG(cancel, BN_CLICKED))) return;
    Window* d = find(dialog);
    if (!d || !d->dialog || d->dialog->ended) return;
    for (HWND c : std::vector<HWND>(d->children)) {
        Window* w = find(c);
        if (w && w->id != IDCANCEL && labelled_cancel(*w)) {
            SendMessage(c, BM_CLICK, 0, 0);
            return;
        }
    }
}

int run_modal_loop(HWND dialog) {
    // As GetMessage, but the dialog is looked at after every wait: a step of a script or a
    // destroyed owner can end it without a message of its own.
    while (find(dialog) && !dialog_of(dialog)->ended) {
        MSG m;
        if (!take_message(&m, 0, 0, 0, true)) {
            wait_for_input();
            continue;
        }
        if (m.message == WM_QUIT) {
            // Posted again so that the message loop outside this one also sees the quit; the
            // dialog then returns 0 unless it had ended.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!IsDialogMessage(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // EndDialog leaves the window alive, so the result can still be read here. A dialog destroyed
    // in another way gives 0.
    DialogState* d = dialog_of(dialog);
    return d && d->ended ? d->result : 0;
}

void end_modal_dialog(HWND dialog, HWND owner, bool owner_was_enabled, HWND saved_focus) {
    // The owner must be enabled before the dialog goes, as a disabled window cannot take the
    // activation and it would pass to some other window.
    if (owner_was_enabled && find(owner)) EnableWindow(owner, TRUE);
    if (find(dialog)) {
        ShowWindow(dialog, SW_HIDE);
        DestroyWindow(dialog);
    }
    // The earlier focus is restored only if that control still exists and can be used; failing
    // that, the owner is activated.
    if (saved_focus && find(saved_focus) && IsWindowVisible(saved_focus) &&
        IsWindowEnabled(saved_focus))
        SetFocus(saved_focus);
    else if (owner && find(owner) && IsWindowEnabled(owner))
        SetActiveWindow(owner);
}

LRESULT dialog_class_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    return DefDlgProc(h, msg, w, l);
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

LRESULT DefDlgProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* d = dialog_of(h);
    if (d && d->proc) {
        // This copy keeps the procedure alive during the call even if it destroys its own dialog,
        // and the DialogState with it.
        auto proc = d->proc;
        BOOL handled = (*proc)(h, msg, wParam, lParam);
        // A nonzero result doubles as the message's result; zero asks for the default handling
        // below.
        if (handled) return handled;
        d = dialog_of(h);
        if (!d) return 0;
    }
    switch (msg) {
        case WM_INITDIALOG:
            return TRUE;  // the focus goes to the first tab stop
        case WM_CLOSE:
            cancel_dialog(h);
            return 0;
        case DM_GETDEFID:
            // The high word tells a real default id from the plain 0 that means none.
            return d && d->default_id ? MAKELONG(static_cast<WORD>(d->default_id), DC_HASDEFID) : 0;
        case DM_SETDEFID: {
            if (!d) return 0;
            HWND old = GetDlgItem(h, d->default_id);
            HWND now = GetDlgItem(h, wParam);
            // The old button loses its default look before the new one gains it, and the dialog
            // codes make sure that only push buttons are restyled.
            if (old && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            if (now && (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
                SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            // Restyling sends messages, so the state is fetched again before the new id is stored.
            if (DialogState* again = dialog_of(h)) again->default_id = wParam;
            return TRUE;
        }
        case WM_ACTIVATE: {
            auto& s = sys();
            if (!d) return 0;
            if (wParam == WA_INACTIVE) {
                // The focused control is remembered on the way out, so the next activation can
                // return to it.
                if (s.focus && IsChild(h, s.focus)) d->saved_focus = s.focus;
            } else if (!is_descendant(h, s.focus)) {
                HWND to = d->saved_focus;
                // If the remembered control is gone or disabled, the first tab stop takes its
                // place, and without one the dialog itself gets the focus.
                if (!to || !IsChild(h, to) || !IsWindowEnabled(to))
                    to = GetNextDlgTabItem(h, 0, FALSE);
                if (to)
                    set_dialog_focus(to);
                else
                    SetFocus(h);
            }
            return 0;
        }
        case WM_NEXTDLGCTL: {
            // lParam decides how wParam is read: nonzero makes it a control handle, zero makes it
            // the direction, where nonzero means backwards.
            HWND to = lParam ? static_cast<HWND>(wParam)
                             : GetNextDlgTabItem(h, GetFocus(), wParam ? TRUE : FALSE);
            set_dialog_focus(to);
            return 0;
        }
        case WM_GETDLGCODE:
            return 0;
        default:
            return DefWindowProc(h, msg, wParam, lParam);
    }
}

int DialogBox(HINSTANCE instance, const ResName& name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, std::move(proc), 0);
}

// Returns -1 when there is no template or the dialog could not be created; otherwise the value
// given to EndDialog, or 0 if the loop stopped without one.
int DialogBoxParam(HINSTANCE instance, const ResName& name, HWND owner, DLGPROC proc, LPARAM init) {
    const DialogTemplate* t = find_dialog_template(instance, name);
    if (!t) return -1;
    DialogTemplate copy = *t;  // the template stays put while procedures run
    auto& s = sys();
    // Taken before creation, because setting up the dialog moves the focus.
    HWND saved_focus = s.focus;
    HWND h = create_dialog_window(
        instance, copy, owner, std::make_shared<const DLGPROC>(std::move(proc)), init, true, false);
    if (!h) return -1;
    // An owner that was already disabled, for instance by another modal dialog, is not enabled
    // again at the end.
    bool owner_enabled = owner && IsWindowEnabled(owner);
    if (owner_enabled) EnableWindow(owner, FALSE);
    s.modal_dialogs.push_back(h);
    if (find(h)) ShowWindow(h, SW_SHOWNORMAL);
    int result = run_modal_loop(h);
    // Removed by value, so it need not be the last entry.
    std::erase(s.modal_dialogs, h);
    record_line("end " + copy.name.text() + " " + std::to_string(result));
    end_modal_dialog(h, owner, owner_enabled, saved_focus);
    return result;
}

HWND CreateDialog(HINSTANCE instance, const ResName& name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, name, owner, std::move(proc), 0);
}

HWND CreateDialogParam(HINSTANCE instance, const ResName& name, HWND owner, DLGPROC proc,
                       LPARAM init) {
    const DialogTemplate* t = find_dialog_template(instance, name);
    if (!t) return 0;
    DialogTemplate copy = *t;
    return create_dialog_window(instance, copy, owner,
                                std::make_shared<const DLGPROC>(std::move(proc)), init, false,
                                false);
}

// Only sets the flag and the result. run_modal_loop notices it after the current message, so the
// caller can go on using the window; called during WM_INITDIALOG, it ends the loop before its
// first message. A modeless dialog is not destroyed by it.
BOOL EndDialog(HWND dialog, int result) {
    DialogState* d = dialog_of(dialog);
    if (!d) return FALSE;
    d->ended = true;
    d->result = result;
    return TRUE;
}

// Returns the first match in child order. Ids are compared as 16-bit values, so -1 finds a control
// with id 65535.
HWND GetDlgItem(HWND dialog, int id) {
    Window* w = find(dialog);
    if (!w) return 0;
    for (HWND c : w->children)
        if (must(c).id == static_cast<WORD>(id)) return c;
    return 0;
}

void SetDlgItemText(HWND dialog, int id, const char* text) {
    SetWindowText(GetDlgItem(dialog, id), text);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        // A missing control leaves an empty string, not the buffer's old contents.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return GetWindowText(c, buffer, size);
}

// The whole text must be a number, apart from spaces around it: " 42 " gives 42 and "12a" gives 0.
// The ok flag stays FALSE until every check has passed, which tells a failure from a real zero.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed) {
    if (ok) *ok = FALSE;
    HWND c = GetDlgItem(dialog, id);
    if (!c) return 0;
    std::string t = window_text(c);
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (is_signed && i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    std::size_t digits = i;
    long value = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        value = value * 10 + (t[i] - '0');
        // Stopping here also keeps a long row of digits from overflowing value.
        if (value > 65535) return 0;
        ++i;
    }
    if (i == digits) return 0;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i != t.size()) return 0;
    if (negative) value = -value;
    // A signed result must fit 16 bits; -5 is returned as 65531, for the caller to read as signed.
    if (is_signed && (value < -32768 || value > 32767)) return 0;
    if (ok) *ok = TRUE;
    return static_cast<UINT>(static_cast<WORD>(value));
}

// Every control in the range is told its state, so exactly the one matching check ends up set; ids
// without a control are skipped.
void CheckRadioButton(HWND dialog, int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(dialog, id))
            SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
    SendMessage(GetDlgItem(dialog, id), BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

namespace {

// Tests the control's own style bits, not its parents', so tab stops can be found while the dialog
// is still hidden.
bool usable(HWND c) {
    Window* w = find(c);
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

}  // namespace

// Goes round the children in order, backwards by reversing the copy, and tries the starting
// control last. If no tab stop is usable, the starting control is returned, or 0 if it is not a
// child.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = find(dialog);
    if (!d || d->children.empty()) return 0;
    std::vector<HWND> kids = d->children;
    if (previous) std::reverse(kids.begin(), kids.end());
    auto n = kids.size();
    auto at = std::find(kids.begin(), kids.end(), control);
    // An unknown control starts at the last place, so the first step wraps to index 0: with three
    // children, (2 + 1) % 3 is 0.
    std::size_t start = at == kids.end() ? n - 1 : static_cast<std::size_t>(at - kids.begin());
    for (std::size_t k = 1; k <= n; ++k) {
        HWND c = kids[(start + k) % n];
        if (usable(c) && (must(c).style & WS_TABSTOP)) return c;
    }
    return at == kids.end() ? 0 : control;
}

// Moves within one group and wraps at its ends: from the third of three, the next is the first. If
// no other member is usable, the control itself comes back.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = find(dialog);
    if (!d) return 0;
    const auto& kids = d->children;
    auto at = std::find(kids.begin(), kids.end(), control);
    if (at == kids.end()) return 0;
    // The group: from the nearest WS_GROUP at or before the control to the next WS_GROUP.
    auto first = at;
    while (first != kids.begin() && !(must(*first).style & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != kids.end() && !(must(*last).style & WS_GROUP)) ++last;
    std::vector<HWND> group(first, last);
    if (previous) std::reverse(group.begin(), group.end());
    auto pos =
        static_cast<std::size_t>(std::find(group.begin(), group.end(), control) - group.begin());
    for (std::size_t k = 1; k <= group.size(); ++k) {
        HWND c = group[(pos + k) % group.size()];
        if (usable(c)) return c;
    }
    return control;
}

}  // namespace kvt
