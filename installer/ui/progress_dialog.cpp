// The copy progress dialog and the calls that drive it.
#include <kvt/installer_ui/progress.h>

namespace kvt::installer {

namespace {

// The one dialog that the calls below share; 0 while none is open.
HWND ghWnd = 0;
short iCnt = 0;
// Receives the abort command; while it is 0 the dialog's parent gets it instead.
HWND hProFrame = 0;
HINSTANCE hProInst = 0;
DLGPROC fpxProDlg;
const char szNull[] = "";

// The text lines ignore this class bit; it stays in the template as the dialog was drawn.
constexpr DWORD text_line_class_bit = 0x80;

}  // namespace

// The template names the window classes "PRO" and "stext", so both must be registered before a
// dialog is made from it. ProInit registers only "PRO"; "stext" comes from ControlInit.
DialogTemplate progress_dialog_template() {
    constexpr DWORD line = text_line_class_bit;
    return DialogTemplate(progress_dialog_id, "KVT FILE COPY",
                          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 52, 30,
                          196, 105,
                          {
                              {progress_bar_id, "PRO", "Text", 5, 65, 180, 15, 0},
                              {4001, "stext", "Text", 3, 4, 189, 10, line},
                              {4002, "stext", "Text", 3, 16, 190, 10, line},
                              {4003, "stext", "Text", 3, 28, 190, 10, line},
                              {4004, "stext", "Text", 3, 40, 190, 10, line},
                              {IDCANCEL, "button", "", 75, 86, 41, 14, BS_PUSHBUTTON | WS_TABSTOP},
                          },
                          "Helv", 8);
}

void ProSetFrame(HWND frame) {
    hProFrame = frame;
}

int ProInit(HINSTANCE hPrevInstance, HINSTANCE hInstance) {
    hProInst = hInstance;
    return register_progress_bar(hPrevInstance, hInstance);
}

HWND pro_dialog() {
    return ghWnd;
}
int pro_open_count() {
    return iCnt;
}

BOOL PRODLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            // CreateDialog has not returned yet, so ghWnd is still 0 and the dialog must be passed
            // explicitly for its lines to be cleared.
            ProClear(dialog);
            wsDlgInit(dialog);
            return TRUE;
        case WM_COMMAND:
            // Esc, the button and the system menu's Close all come as IDCANCEL. The dialog stays:
            // the frame's command handler decides what an abort means.
            if (wParam == IDCANCEL)
                PostMessage(hProFrame ? hProFrame : GetParent(dialog), WM_COMMAND,
                            progress_abort_command, 0);
            return FALSE;
        default:
            return FALSE;
    }
}

// Only the first open creates the window; a nested one raises the count, ignores `owner` and
// `resource` and returns the same window. After two opens the first ProClose just lowers the count
// to 1 and the second destroys the dialog.
HWND ProOpen(HWND owner, int resource) {
    ++iCnt;
    if (!ghWnd) {
        fpxProDlg = MakeProcInstance(DLGPROC(PRODLGPROC), hProInst);
        HINSTANCE instance = hProInst;
        // Without an earlier ProInit there is no stored instance, so the owner's is used.
        if (!instance && owner)
            instance = static_cast<HINSTANCE>(GetWindowWord(owner, GWW_HINSTANCE));
        ghWnd = CreateDialog(instance, MAKEINTRESOURCE(resource ? resource : progress_dialog_id),
                             owner, fpxProDlg);
        if (!ghWnd) {
            FreeProcInstance(fpxProDlg);
            return 0;
        }
        ShowWindow(ghWnd, SW_SHOWNORMAL);
        UpdateWindow(ghWnd);
    }
    // A nested open comes through here as well, so it sets a bar already in progress back to zero.
    ProSetBarRange(100);
    ProSetBarPos(0);
    return ghWnd;
}

int ProClose() {
    // A close with nothing open (an abort closed it already) must not leave the count below
    // zero: the next dialog would then never reach zero and never close.
    if (iCnt > 0) --iCnt;
    if (ghWnd && iCnt == 0) {
        DestroyWindow(ghWnd);
        // Freed only after the window is gone, since DestroyWindow still sends messages through
        // this procedure.
        FreeProcInstance(fpxProDlg);
        ghWnd = 0;
    }
    return 1;
}

void ProClear(HWND dialog) {
    if (!dialog) dialog = ghWnd;
    if (!dialog) return;
    for (int id = progress_first_line; id <= progress_last_line; ++id)
        SetDlgItemText(dialog, id, szNull);
}

int ProSetText(int control, const char* text) {
    if (!ghWnd) return 0;
    SetDlgItemText(ghWnd, control, text);
    return 1;
}

int ProPrintfv(int control, const char* format, std::span<const WsArg> args) {
    if (!ghWnd) return 0;
    char buffer[200];
    wvsprintf(buffer, sizeof buffer, format, args);
    return ProSetText(control, buffer);
}

int ProSetBarRange(WORD range) {
    if (!ghWnd) return 0;
    SendDlgItemMessage(ghWnd, progress_bar_id, PRO_SETRANGE, range, 0);
    return 1;
}

int ProSetBarPos(WORD position) {
    if (!ghWnd) return 0;
    SendDlgItemMessage(ghWnd, progress_bar_id, PRO_SETPOS, position, 0);
    return 1;
}

// Adds to the bar's stored position, which is not held to the range: with range 100 a position of
// 120 is drawn as 100%, and the next delta counts on from 120.
int ProDeltaPos(WORD delta) {
    if (!ghWnd) return 0;
    SendDlgItemMessage(ghWnd, progress_bar_id, PRO_DELTAPOS, delta, 0);
    return 1;
}

// Centres the dialog across the screen and puts a third of the spare height above it: 400 by 240
// on a 640 by 480 screen goes to x = 240 / 2 = 120, y = 240 / 3 = 80.
void wsDlgInit(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    const auto width = static_cast<short>(r.right - r.left);
    const auto height = static_cast<short>(r.bottom - r.top);
    const auto x =
        static_cast<short>(static_cast<short>(GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const auto y =
        static_cast<short>(static_cast<short>(GetSystemMetrics(SM_CYSCREEN) - height) / 3);
    SetWindowPos(dialog, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    // Keeps the owning frame enabled while the dialog is up, so that it can still take input.
    if (hProFrame && GetParent(dialog) == hProFrame) EnableWindow(hProFrame, TRUE);
}

}  // namespace kvt::installer
