// The setup program's start-up and message loop.
#include <kvt/app.h>

#include <kvt/installer_ui/setup_resources.h>
#include <kvt/installer_ui/setup_state.h>
#include <kvt/installer_ui/startup_hooks.h>
#include <kvt/winsupport/help_hook.h>
#include "setup_app.h"

namespace kvt::installer {

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int) {
    aMessageBox = winsupport::TestMess::create();
    hInst = hInstance;

    if (!(GetWinFlags() & WF_PMODE)) {
        aMessageBox->debugText("Cannot Run in Windows Real Mode").display();
        return 0;
    }

    // Under Windows a copy started while another runs (kvt::instance_number() above 1) finds
    // the frame class that the first copy registered and skips registering it. Window classes
    // belong to each process here, so every copy registers its own, and the start-up hooks
    // below are told of no previous instance for the same reason.
    (void)hPrevInstance;
    const HINSTANCE no_previous_classes = 0;
    winsupport::Frame::register_icon_menu(hInst, frame_icon, frame_menu);
    winsupport::Frame::set_command_handler([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        CommandHandler(h, m, w, l);
        return 0;
    });
    winsupport::Frame::set_help_command(cmd_help);
    frmid = winsupport::Frame::create(hInst);
    frmid->caption(frame_caption).showwin();
    frmHandle = frmid->handle();

    RegisterWindowMessage(winsupport::f1_help_message_name);  // never sent or handled here

    settings = read_settings();  // defaultdrive "C:\" and the directory rows come with it
    hHourCursor = LoadCursor(0, IDC_WAIT);
    ddeflag = ddeInit(hInst, no_previous_classes);
    ControlInit(no_previous_classes, hInst);
    ProInit(no_previous_classes, hInst);
    ProSetFrame(frmHandle);

    MSG msg;
    for (;;) {
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            // The copy progress dialog is modeless: its keys (Esc) go through the dialog manager.
            if (pro_dialog() && IsDialogMessage(pro_dialog(), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            WaitMessage();  // nothing to do until the next input
        }
    }
}

}  // namespace kvt::installer
