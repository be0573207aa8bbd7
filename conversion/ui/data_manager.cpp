// Start-up and the message loop. The loop also drives a conversion run: one step on each pass
// that finds no message, and a wait for input when there is nothing to do.
#include <kvt/conversion/messages.h>
#include <kvt/conversion_ui/data_manager.h>
#include <kvt/wsprintf.h>

#include "shell.h"

namespace kvt::conversion_ui {

namespace {

void create_frame(HINSTANCE previous) {
    using winsupport::Frmwin;
    auto& s = shell();
    Frmwin::set_program(winsupport::FrmwinProgram{
        s.instance,
        [](Frmwin&, UINT message, WPARAM wParam, LPARAM) { return command(message, wParam); },
        s.help_hook, &s.help_mode, &s.help_cursor});
    if (!previous) Frmwin::register_icon_menu("FrmWndCls", "OrbanexIcon", "Orbanex");

    const int screen_x = GetSystemMetrics(SM_CXSCREEN);
    const int screen_y = GetSystemMetrics(SM_CYSCREEN);
    s.help_cursor = LoadCursor(s.instance, "HelpCursor");
    s.frame = Frmwin::create("FrmWndCls");

    // Copies of the program are told apart by the number the help hook library gives.
    WORD copy = s.help_hook.InstanceNumber();
    char title[40];
    if (copy > 1)
        wsprintf(title, " Data Manager - %d ", static_cast<int>(copy));
    else
        wsprintf(title, " Data Manager ");
    s.frame->caption(title);
    const short place[4] = {1, 1, static_cast<short>(screen_x / 4 * 3),
                            static_cast<short>(screen_y / 4 * 3)};
    s.frame->setsize(place).showwin();
}

// One pass of the loop: false when the quit message came.
bool one_pass(int& exit_code) {
    auto& s = shell();
    MSG msg;
    if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            exit_code = static_cast<int>(msg.wParam);
            return false;
        }
        if (!TranslateAccelerator(frame_window(), s.accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    } else if (s.run->is_running()) {
        s.run->run_one_step();
    } else {
        WaitMessage();
    }
    return true;
}

}  // namespace

int data_manager_main(HINSTANCE instance, HINSTANCE previous, LPSTR, int, const Outside& outside) {
    reset_shell();
    auto& s = shell();
    s.instance = instance;
    s.outside = outside;
    s.help_hook =
        outside.help_hook ? winsupport::HelpHook(outside.help_hook) : winsupport::HelpHook();
    s.messages = winsupport::TestMess::create();
    create_frame(previous);

    s.definition.positions.fill(0);
    s.run = std::make_unique<conversion::ConversionRun>(s.definition, s.selection, s.buffers,
                                                        run_operations());
    s.f1_help = RegisterWindowMessage(winsupport::f1_help_message_name);
    s.accelerators = LoadAccelerators(instance, "Test_Accelerator");

    // The recovery point for floating-point errors: whatever was interrupted is abandoned, a run
    // under way stays under way, and the loop goes on.
    int exit_code = 0;
    for (;;) {
        try {
            while (one_pass(exit_code)) {
            }
            break;
        } catch (const conversion::FloatingPointError& e) {
            if (s.outside.console_error) s.outside.console_error(e.what());
            s.messages->debugText("Floating Point Error").display();
        }
    }
    // The frame has had its WM_DESTROY; tearing the window system down must not repeat it.
    if (HWND frame = frame_window()) SetWindowWord(frame, 0, 0);
    s.run.reset();
    return exit_code;
}

}  // namespace kvt::conversion_ui
