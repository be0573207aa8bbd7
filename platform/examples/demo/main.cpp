// kvtdemo: the window system at work in a program written the way the programs above it are.
#include <kvt/app.h>
#include <kvt/wsprintf.h>

#include <string>

#include "demo.h"

namespace demo {

using namespace kvt;

namespace {

HINSTANCE hInst = 0;
HWND frame = 0;
// Nonzero only while the progress dialog exists; command() relies on this to create it once and to
// ignore late steps and stops.
HWND progress = 0;
HCURSOR help_cursor = 0;
// Set by Shift+F1 and cleared by Esc or by the next command, which then shows its help instead of
// running.
bool help_mode = false;

std::string name = "guest";
std::string password;
bool fast = false;
bool beep = false;

// The controls are loaded from the variables above and written back only on OK, so Cancel changes
// nothing. The result, 1 or 0, tells command() which happened.
BOOL settings_dlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            // Twelve characters and the terminator fill the 13-byte buffer read on OK.
            SendDlgItemMessage(d, 101, EM_LIMITTEXT, 12, 0);
            SetDlgItemText(d, 101, name.c_str());
            SetDlgItemText(d, 102, password.c_str());
            CheckRadioButton(d, 103, 104, fast ? 104 : 103);
            CheckDlgButton(d, 105, beep ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        case WM_COMMAND:
            switch (w) {
                case 103:
                case 104:
                    // These are plain radio buttons, which do not check themselves; the beep box
                    // is an automatic one and needs no case here.
                    CheckRadioButton(d, 103, 104, w);
                    return TRUE;
                case IDOK: {
                    char text[13];
                    GetDlgItemText(d, 101, text, sizeof text);
                    // Returning without EndDialog keeps the dialog open, and nothing has been
                    // stored yet.
                    if (!text[0]) {
                        MessageBox(d, "A name is needed.", "Settings", MB_OK | MB_ICONHAND);
                        return TRUE;
                    }
                    name = text;
                    char secret[32];
                    GetDlgItemText(d, 102, secret, sizeof secret);
                    password = secret;
                    fast = IsDlgButtonChecked(d, 104) != 0;
                    beep = IsDlgButtonChecked(d, 105) != 0;
                    EndDialog(d, 1);
                    return TRUE;
                }
                case IDCANCEL:
                    EndDialog(d, 0);
                    return TRUE;
            }
    }
    return FALSE;
}

char pattern[14] = "*.*";

// An empty `where` lists the current directory. A directory picked as "SUB\" gives "SUB\*.*", so
// `where` must bring its own separator. The path shown goes to control 403.
void list_files(HWND d, const std::string& where) {
    char wanted[128];
    wsprintf(wanted, "%s%s", where, pattern);
    DlgDirList(d, wanted, 404, 403, DDL_DIRECTORY | DDL_DRIVES);
    SetDlgItemText(d, 401, pattern);
}

BOOL open_dlg(HWND d, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case WM_INITDIALOG:
            list_files(d, "");
            SetFocus(GetDlgItem(d, 401));
            // FALSE tells the dialog manager that the focus has been set here; TRUE would let it
            // choose the control.
            return FALSE;
        case WM_COMMAND:
            if (w == 404 && HIWORD(l) == LBN_SELCHANGE) {
                char picked[128];
                // A nonzero result means a directory or drive, which is listed in turn; a file
                // name only goes to the edit field.
                if (DlgDirSelect(d, picked, 404))
                    list_files(d, picked);
                else
                    SetDlgItemText(d, 401, picked);
                return TRUE;
            }
            // A double click counts as pressing Select. The control id is in w and the
            // notification code in the high word of l.
            if ((w == 404 && HIWORD(l) == LBN_DBLCLK) || w == IDOK) {
                HWND list = GetDlgItem(d, 404);
                std::string chosen;
                int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
                // The list allows several selections, so every entry is asked; two chosen files
                // become "A.TXT B.TXT". With none selected, the edit field's text is used.
                for (int i = 0; i < n; ++i)
                    if (SendMessage(list, LB_GETSEL, i, 0) > 0)
                        chosen += (chosen.empty() ? "" : " ") + list_box_text(list, i);
                if (chosen.empty()) chosen = window_text(GetDlgItem(d, 401));
                if (chosen.empty()) {
                    MessageBox(d, "No filename specified.", "Open", MB_OK | MB_ICONHAND);
                    return TRUE;
                }
                MessageBox(d, ("Chosen:\n" + chosen).c_str(), "Open", MB_OK);
                EndDialog(d, 1);
                return TRUE;
            }
            if (w == IDCANCEL) {
                EndDialog(d, 0);
                return TRUE;
            }
    }
    return FALSE;
}

int progress_done = 0;

// This dialog is modeless, so EndDialog is not for it. The button posts cmd_stopped to the frame,
// and command() destroys the window later, after this procedure has returned.
BOOL progress_dlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && w == IDCANCEL) {
        PostMessage(frame, WM_COMMAND, cmd_stopped, 0);
        return TRUE;
    }
    (void)d;
    return FALSE;
}

void command(UINT id) {
    // Help mode lasts for one command: its id becomes the help context and the frame's own cursor
    // returns.
    if (help_mode) {
        help_mode = false;
        SetCursor(GetClassWord(frame, GCW_HCURSOR));
        WinHelp(frame, "DEMO.HLP", HELP_CONTEXT, id);
        return;
    }
    switch (id) {
        case cmd_open:
            DialogBox(hInst, MAKEINTRESOURCE(300), frame, open_dlg);
            break;
        case cmd_settings:
            // Only OK yields 1. The repaint then shows the new name and speed, and Save becomes
            // available.
            if (DialogBox(hInst, "SETTINGS", frame, settings_dlg) == 1) {
                EnableMenuItem(GetMenu(frame), cmd_save, MF_BYCOMMAND | MF_ENABLED);
                InvalidateRect(frame, nullptr, TRUE);
            }
            break;
        case cmd_save: {
            char format[64], text[128];
            LoadString(hInst, 2, format, sizeof format);
            wsprintf(text, format, name);
            MessageBox(frame, text, "Message 1", MB_OKCANCEL | MB_SYSTEMMODAL);
            break;
        }
        case cmd_progress:
            if (!progress) {
                progress = CreateDialog(hInst, "PROGRESS", frame, progress_dlg);
                // A new gauge also starts at 0, so the counter and the bar agree.
                progress_done = 0;
            }
            break;
        case cmd_step:
            if (progress) {
                // The gauge keeps its initial range of 100, so the fourth step reaches 100 and
                // shows "Done". Later steps raise the counter further, but the gauge clamps what
                // it draws.
                progress_done += 25;
                SendDlgItemMessage(progress, 501, WM_USER + 2, progress_done, 0);
                if (progress_done >= 100) SetDlgItemText(progress, 500, "Done");
            }
            break;
        case cmd_stopped:
            // A second stop may already be queued when the first is handled; it finds zero here
            // and does nothing.
            if (progress) {
                DestroyWindow(progress);
                progress = 0;
                MessageBox(frame, "Stopped", "Progress", MB_OK);
            }
            break;
        case cmd_busy: {
            HCURSOR wait = LoadCursor(0, IDC_WAIT);
            // Choosing Busy again switches the hourglass back off.
            SetCursor(GetCursor() == wait ? GetClassWord(frame, GCW_HCURSOR) : wait);
            break;
        }
        case cmd_about:
            MessageBox(frame, "KVT demonstration\nof the window system", "About",
                       MB_OK | MB_ICONASTERISK);
            break;
        case cmd_help:
            WinHelp(frame, "DEMO.HLP", HELP_INDEX, 0);
            break;
        case cmd_clock: {
            UINT r = WinExec("CLOCK.EXE", SW_SHOWNORMAL);
            if (r <= 31) MessageBox(frame, "Cannot start the clock", "Clock", MB_OK);
            break;
        }
        case cmd_exit:
            DestroyWindow(frame);
            break;
        case cmd_quit_3:
            PostQuitMessage(3);
            break;
    }
}

LRESULT frame_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case WM_COMMAND:
            command(w);
            return 0;
        case WM_KEYDOWN:
            // A negative key state means the key is down. Plain F1 is taken by the accelerator
            // table before it gets here, but that entry does not match with Shift held.
            if (w == VK_F1 && GetKeyState(VK_SHIFT) < 0) {
                help_mode = true;
                SetCursor(help_cursor);
            } else if (w == VK_ESCAPE && help_mode) {
                help_mode = false;
                SetCursor(GetClassWord(h, GCW_HCURSOR));
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            char format[64], text[128];
            LoadString(hInst, 1, format, sizeof format);
            wsprintf(text, format, name, fast ? "fast" : "slow");
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            TextOut(dc, 16, 16, text, static_cast<int>(std::string_view(text).size()));
            EndPaint(h, &ps);
            return 0;
        }
        case WM_DESTROY:
            MessageBeep(1);
            // Leaving through the menu destroys the frame, which leads here and makes the message
            // loop return 0. cmd_quit_3 posts its own status without destroying the frame.
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    hInst = instance;
    // A window class is registered once, by the first instance; a later one receives a nonzero
    // `previous` and uses the existing classes.
    if (!previous) {
        WNDCLASS wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = frame_proc;
        wc.cbWndExtra = 8;
        wc.hInstance = instance;
        wc.hIcon = LoadIcon(instance, "DemoIcon");
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszMenuName = "DemoMenu";
        wc.lpszClassName = "DemoFrame";
        RegisterClass(&wc);
        register_gauge(instance);
    }
    register_standin("CLOCK", [](std::string_view, int) -> UINT {
        MessageBox(0, "The clock is a stand-in.", "Clock", MB_OK);
        return 33;
    });
    help_cursor = LoadCursor(instance, "DemoCursor");
    frame = CreateWindow("DemoFrame", "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, 0,
                         CW_USEDEFAULT, 0, 0, 0, instance, nullptr);
    char caption[64];
    wsprintf(caption, " KVT Demo - %d ", instance_number());
    SetWindowText(frame, caption);
    ShowWindow(frame, show);
    UpdateWindow(frame);
    HACCEL keys = LoadAccelerators(instance, "DemoKeys");
    MSG msg;
    for (;;) {
        // PeekMessage returns at once when the queue is empty, so WaitMessage is needed to sleep
        // until something arrives instead of spinning.
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            // A key taken as an accelerator has already been sent to the frame as a command;
            // dispatching it as well would deliver it twice.
            if (!TranslateAccelerator(frame, keys, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        } else {
            WaitMessage();
        }
    }
}

}  // namespace

}  // namespace demo

int main(int argc, char** argv) {
    return kvt::run_program(argc, argv, {"KVTDEMO", demo::resources(), demo::WinMain});
}
