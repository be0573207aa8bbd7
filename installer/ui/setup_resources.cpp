#include <kvt/installer_ui/setup_resources.h>

#include <kvt/installer_ui/progress.h>

namespace kvt::installer {

Resources setup_resources() {
    Resources r;
    // The trailing blanks space the bar items out; they are part of the texts.
    r.menus.push_back(
        {frame_menu,
         {popup("&File", {item("&Save and Exit", cmd_save_and_exit), item("E&xit", cmd_exit)}),
          item("&Install  ", cmd_install), item("&Setup    ", cmd_setup),
          item("&Update   ", cmd_update), item("&Verify   ", cmd_verify),
          item("&Help (or Press F1)", cmd_help)}});
    r.icons = {frame_icon};
    add_setup_dialogs(r);
    r.dialogs.push_back(progress_dialog_template());
    return r;
}

}  // namespace kvt::installer
