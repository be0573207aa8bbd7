// What a driver of the window system needs to see and do besides the Windows calls: the
// headless backend's script runner and the tests use it.
#pragma once

#include <kvt/user.h>

#include <string>
#include <vector>

namespace kvt::automation {

enum class ActiveKind { None, MessageBox, ModalDialog, ModelessDialog, Frame };

struct ActiveWindow {
    ActiveKind kind = ActiveKind::None;
    HWND hwnd = 0;
};

// The window that input and expectations are about: the open message box if there is one;
// else the innermost modal dialog; else the most recently opened modeless dialog that is still
// open; else the frame window.
ActiveWindow active_window();
// "message box \"Insert Disk 2\"", "dialog YESNO", "the frame window", "no window".
std::string describe(const ActiveWindow& active);

// The program's frame: the first top-level window with a caption that is no dialog.
HWND frame_window();
// The template name of a dialog ("YESNO", or "400" for a numbered one); empty for others.
std::string dialog_template_name(HWND dialog);
bool is_message_box(HWND window);
std::string message_box_text(HWND box);

std::vector<HWND> top_level_windows();  // the Z order, the topmost first
// The child with control id `id`, searched through every level of `window`'s children.
HWND find_control(HWND window, int id);

// Posts a left click (or a double click) at `point` of the control's client area, as the mouse
// gives one: press and release, or press, release, double click and release.
void click(HWND control, POINT point, bool double_click);

}  // namespace kvt::automation
