// The Setup flow: four groups of settings, each changed only when the user says so. Nothing is
// written here; the changed-flags tell "Save and Exit" which groups to write.
#include <kvt/wsprintf.h>

#include "flows/flows.h"
#include "ui/dialogs.h"
#include "ui/setup_state.h"

namespace kvt::installer {

namespace {

constexpr std::size_t signal_password_length = 14;

bool signal_answers_valid() {
    const std::string& c = settings.channel;
    return c.size() >= 6 && c[0] == '/' && c[1] == 'U' && c[5] == ',' &&
           settings.password.size() == signal_password_length;
}

// Communications. False when the user stopped the whole Setup (Stop, or Cancel in SIGNAL).
bool setup_communications() {
    settings.hasChangedComm = true;
    if (show_dialog(vendor_dialog, VendorDlg) == 0) return false;
    if (same_text(settings.feed, "SIGNAL")) {
        for (;;) {
            if (show_dialog(signal_dialog, SignalDlg) == 0) return false;
            if (signal_answers_valid()) break;
            if (settings.password.size() == signal_password_length) {
                show_message("Invalid Channel Specified");
                settings.channel = "/U003,";
            } else {
                show_message("Invalid Password Length");
            }
        }
    } else if (same_text(settings.feed, "KNIGHT") || same_text(settings.feed, "COMSTOCK") ||
               same_text(settings.feed, "BONNVL")) {
        show_dialog(knight_dialog, KnightDlg);
    }
    return true;
}

// The text DIRECT1 offers for a row: a row without a drive gets `defaultdrive` in front. A row
// that would not fit the field that way is offered cut to the field, and the user is told.
std::string offered_directory(int row) {
    const std::string& dir = settings.dirArray[row];
    std::string offer = (dir.size() >= 2 && dir[1] == ':') ? dir : settings.defaultdrive + dir;
    if (offer.size() > text_limit) {
        char text[str_limit + 1];
        wsprintf(text,
                 "Location for %s is too long with %s in front; it is offered cut to %d characters",
                 dinfoArray[row], settings.defaultdrive.c_str(), static_cast<int>(text_limit));
        show_message(text);
        offer = cut(offer);
    }
    return offer;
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
