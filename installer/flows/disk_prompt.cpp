/*
 * Runs one round of prompt and check for a numbered disk, passing the prompt and the typed drive
 * through state shared with the dialog.
 */
#include "disk_prompt.h"

#include <kvt/wsprintf.h>

#include <kvt/installer_disks/disk_set.h>
#include <kvt/installer_ui/dialogs.h>
#include <kvt/installer_ui/setup_state.h>

namespace kvt::installer {

std::string sourcedrive = "A:";

DiskAnswer ask_for_disk(const char* prompt_format, int disk, bool update) {
    set_str(format_windows(prompt_format, disk));
    szCurrentDir = "A:";  // offered afresh for every prompt
    if (show_dialog(direct1_dialog, DirDlg) == 0) return DiskAnswer::cancelled;
    // Stored before the check, so a rejected disk changes it too; cancelling doesn't.
    sourcedrive = szCurrentDir;
    const DiskCheck check = identify_disk(sourcedrive, disk, update);
    if (check == DiskCheck::accepted) return DiskAnswer::accepted;
    show_message(disk_check_message(check));
    return DiskAnswer::rejected;
}

}  // namespace kvt::installer
