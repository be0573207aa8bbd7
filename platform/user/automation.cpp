// Queries and actions for drivers of the window system (scripts, tests).
#include <kvt/automation.h>

#include "state.h"

namespace kvt::automation {

using namespace user;

// Looks for the window in order of precedence: message box, modal dialog, modeless dialog, frame.
// For the first two only the latest entry is tried; modeless dialogs are searched from the newest
// back, passing over windows that no longer exist.
ActiveWindow active_window() {
    auto& s = sys();
    if (!s.message_boxes.empty() && find(s.message_boxes.back()))
        return {ActiveKind::MessageBox, s.message_boxes.back()};
    if (!s.modal_dialogs.empty() && find(s.modal_dialogs.back()))
        return {ActiveKind::ModalDialog, s.modal_dialogs.back()};
    for (auto it = s.modeless_dialogs.rbegin(); it != s.modeless_dialogs.rend(); ++it)
        if (find(*it)) return {ActiveKind::ModelessDialog, *it};
    if (find(s.frame)) return {ActiveKind::Frame, s.frame};
    return {};
}

std::string describe(const ActiveWindow& a) {
    switch (a.kind) {
        case ActiveKind::MessageBox:
            return "message box \"" + message_box_text(a.hwnd) + "\"";
        case ActiveKind::ModalDialog:
        case ActiveKind::ModelessDialog:
            return "dialog " + dialog_template_name(a.hwnd);
        case ActiveKind::Frame:
            return "the frame window";
        case ActiveKind::None:
            break;
    }
    return "no window";
}

HWND frame_window() {
    return find(sys().frame) ? sys().frame : 0;
}

std::string dialog_template_name(HWND dialog) {
    Window* w = find(dialog);
    // Message boxes are dialogs here too, so they are ruled out explicitly and give an empty name.
    if (!w || !w->dialog || w->dialog->is_message_box) return {};
    return w->dialog->template_name;
}

bool is_message_box(HWND window) {
    Window* w = find(window);
    return w && w->dialog && w->dialog->is_message_box;
}

std::string message_box_text(HWND box) {
    Window* w = find(box);
    if (!w || !w->dialog || !w->dialog->is_message_box) return {};
    return ascii::escape_line_ends(w->dialog->message_text);
}

std::vector<HWND> top_level_windows() {
    // The caller gets its own list, which stays valid while windows open and close.
    return sys().top_levels;
}

HWND find_control(HWND window, int id) {
    Window* w = find(window);
    if (!w) return 0;
    // All direct children are compared before any is searched deeper, so a direct child wins over
    // a nested control with the same id. The id is cut to 16 bits: -1 looks for 0xFFFF.
    for (HWND c : w->children)
        if (must(c).id == static_cast<WORD>(id)) return c;
    for (HWND c : w->children)
        if (HWND deeper = find_control(c, id)) return deeper;
    return 0;
}

// Takes a point in the control's client coordinates. The messages are posted, not sent, so the
// click takes effect only when the program's message loop handles them.
void click(HWND control, POINT point, bool double_click) {
    if (!find(control)) return;
    POINT screen = point;
    ClientToScreen(control, &screen);
    // Each coordinate keeps its low 16 bits, so -1 travels as 0xFFFF and a receiver must read it
    // back as a signed short.
    LPARAM at = MAKELONG(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
    auto send = [&](UINT msg, WPARAM keys) {
        MSG m;
        m.hwnd = control;
        m.message = msg;
        m.wParam = keys;
        m.lParam = at;
        m.pt = screen;
        post(m);
    };
    send(WM_LBUTTONDOWN, MK_LBUTTON);
    send(WM_LBUTTONUP, 0);
    if (double_click) {
        // A class without CS_DBLCLKS gets a second plain press in place of WM_LBUTTONDBLCLK.
        bool dbl = must(control).cls && (must(control).cls->style & CS_DBLCLKS);
        send(dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON);
        send(WM_LBUTTONUP, 0);
    }
}

}  // namespace kvt::automation
