// The Setup flow: four groups of settings, each changed only when the user says so. Nothing is
// written here; the changed-flags tell "Save and Exit" which groups to write.
#include <kvt/wsprintf.h>

#include <kvt/installer_flows/flows.h>
#include <kvt/installer_ui/dialogs.h>
#include <kvt/installer_ui/setup_state.h>
#include "settings_questions.h"

namespace kvt::installer {

namespace {

// Communications. False when the user stopped the whole Setup (Stop, or Cancel in SIGNAL).
bool setup_communications() {
    settings.hasChangedComm = true;
    if (show_dialog(vendor_dialog, VendorDlg) == 0) return false;
    if (ascii::iequal(settings.feed, "SIGNAL")) {
        if (!ask_signal_until_valid()) return false;
    } else if (ascii::iequal(settings.feed, "KNIGHT") || ascii::iequal(settings.feed, "COMSTOCK") ||
               ascii::iequal(settings.feed, "BONNVL")) {
        show_dialog(knight_dialog, KnightDlg);
    }
    return true;
}

void setup_directories() {
    settings.hasChangedDir = true;
    for (int row = 0; row < directory_rows; ++row) {
        szCurrentDir = offered_directory(row);
        char prompt[str_limit + 1];
        wsprintf(prompt, "Location for %s", dinfoArray[row]);
        set_str(prompt);
        if (show_dialog(direct1_dialog, DirDlg) != 1) continue;
        settings.dirArray[row] = szCurrentDir;
        if (row == 0 && szCurrentDir.size() >= 2 && szCurrentDir[1] == ':')
            settings.defaultdrive = cut(szCurrentDir, defaultdrive_limit);
    }
    show_dialog(dircheck_dialog, DirCheck);
}

}  // namespace

int do_setup() {
    hasSetup = true;
    if (ask_yes_no("Change Communications Parameters?") && !setup_communications()) return 0;
    if (ask_yes_no("Change CD-ROM Information?") && show_dialog(cdrom_dialog, RomDlg) == 1)
        settings.hasChangedRom = true;
    if (ask_yes_no("Change Directories?")) setup_directories();
    if (ask_yes_no("Change Timezones?")) {
        settings.hasChangedTime = true;
        show_dialog(timezone_dialog, TimeZoneDlg);
    }
    return 1;
}

}  // namespace kvt::installer
