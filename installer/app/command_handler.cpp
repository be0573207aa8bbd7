// The menu commands: the four flows, saving and leaving, help, and the copy abort request.
#include <kvt/installer_flows/flows.h>
#include <kvt/installer_ui/dialogs.h>
#include <kvt/installer_ui/setup_resources.h>
#include <kvt/installer_ui/setup_state.h>
#include <kvt/installer_ui/startup_hooks.h>
#include "setup_app.h"

namespace kvt::installer {

namespace {

bool any_group_changed() {
    return settings.hasChangedDir || settings.hasChangedComm || settings.hasChangedTime ||
           settings.hasChangedRom;
}

// A save that fails (a full disk) says so and keeps the program open with its answers, so the
// user can make room and save again.
void save_and_exit() {
    if (hasSetup && ask_yes_no("Save Changes from Setup?")) {
        if (auto failure = save_changed_settings(settings)) {
            show_message(*failure);
            return;
        }
    }
    PostMessage(frmHandle, WM_CLOSE, 0, 0);
}

}  // namespace

void CommandHandler(HWND, UINT iMessage, WPARAM wParam, LPARAM) {
    if (iMessage != WM_COMMAND) return;
    switch (wParam) {
        case cmd_save_and_exit:
            save_and_exit();
            break;
        case cmd_exit:
            // After an installation the file is written already, so nothing is asked then.
            if (!didInstall && any_group_changed())
                SendMessage(frmHandle, WM_COMMAND, cmd_save_and_exit,
                            0);  // it closes the frame too
            else
                PostMessage(frmHandle, WM_CLOSE, 0, 0);
            break;
        case cmd_install:
            do_install();
            break;
        case cmd_setup:
            do_setup();
            break;
        case cmd_verify:
            do_verify();
            break;
        case cmd_update:
            do_update();
            break;
        case cmd_help:
            show_message("No Help Available");
            break;
        case cmd_abort_copy:
            ProClose();
            show_message("Installation Abortion");
            SetCursor(hSaveCursor);
            ReleaseCapture();
            break;
        default:
            break;
    }
}

}  // namespace kvt::installer
