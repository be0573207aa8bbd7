// The setup program's resources: the menu "KVTMenu", the icon "KVTIcon" and the dialog
// templates of its settings dialogs.
#pragma once

#include <kvt/resources.h>

namespace kvt::installer {

// The menu commands; 7 is posted by the copy progress dialog's button.
enum SetupCommand : UINT {
    cmd_abort_copy = 7,
    cmd_save_and_exit = 100,
    cmd_exit = 101,
    cmd_install = 200,
    cmd_setup = 300,
    cmd_help = 400,
    cmd_verify = 500,
    cmd_update = 600,
};

constexpr const char* frame_icon = "KVTIcon";
constexpr const char* frame_menu = "KVTMenu";
constexpr const char* frame_caption = " VORTANE and QUENDARO Setup and Installation ";

Resources setup_resources();

// The templates YESNO, VENDOR, SIGNAL, KNIGHT, CDROM, DIRECT1, DIRCHECK and TIMEZONE.
void add_setup_dialogs(Resources& resources);

}  // namespace kvt::installer
