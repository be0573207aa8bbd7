// The window system: window classes and windows, the message queue, focus and capture,
// painting, dialogs and their controls, menus and accelerators, message boxes, cursors,
// atoms, and the few outside services (WinExec, WinHelp).
//
// Programs are written as for 16-bit Windows, with the calls' Windows names, from plain C++:
// window and dialog procedures are callables, and a window word holds a 16-bit number (keep
// objects in a table of your own and store their handle). How to start a program is in
// kvt/app.h; how to write a window procedure, a dialog and a custom control:
//
//   LRESULT frame_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
//       switch (msg) {
//       case WM_COMMAND: if (w == 105) DestroyWindow(h); return 0;
//       case WM_DESTROY: PostQuitMessage(0); return 0;
//       }
//       return DefWindowProc(h, msg, w, l);
//   }
//   WNDCLASS wc{}; wc.style = CS_HREDRAW | CS_VREDRAW; wc.lpfnWndProc = frame_proc;
//   wc.hInstance = hInst; wc.hCursor = LoadCursor(0, IDC_ARROW);
//   wc.hbrBackground = GetStockObject(WHITE_BRUSH); wc.lpszMenuName = "DemoMenu";
//   wc.lpszClassName = "DemoFrame"; RegisterClass(&wc);
//
//   BOOL yes_no_dlg(HWND d, UINT msg, WPARAM w, LPARAM) {   // a dialog procedure
//       if (msg == WM_INITDIALOG) { SetDlgItemText(d, 100, prompt); return TRUE; }
//       if (msg == WM_COMMAND && (w == 101 || w == 102)) { EndDialog(d, w == 101); return TRUE; }
//       return FALSE;
//   }
//   int answer = DialogBox(hInst, "YESNO", frame, yes_no_dlg);
//
// A custom control is a registered class whose procedure paints on WM_PAINT:
//   case WM_PAINT: { PAINTSTRUCT ps; HDC dc = BeginPaint(h, &ps); RECT r; GetClientRect(h, &r);
//                    FrameRect(dc, &r, GetStockObject(BLACK_BRUSH)); EndPaint(h, &ps); return 0; }
// and is named by its class in a dialog template.
//
// The idle branch of a PeekMessage loop that has nothing to do should call WaitMessage(): the
// headless runs take their next script command only when the program waits.
#pragma once

#include <kvt/gdi.h>
#include <kvt/kernel.h>
#include <kvt/resources.h>
#include <kvt/winconst.h>
#include <kvt/windef.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

class Backend;

using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
using DLGPROC = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;

// Procedure instances are the callables themselves.
template <typename F>
F MakeProcInstance(F proc, HINSTANCE) {
    return proc;
}
template <typename F>
void FreeProcInstance(F&) {}

struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
    // The character and modifiers of a key message; TranslateMessage and GetKeyState use them.
    char key_char = 0;
    BYTE key_mods = 0;
    // A key as typed: it goes to the window that has the focus when it is taken from the
    // queue, so keys typed ahead follow the focus that the keys before them moved.
    bool to_focus = false;
    // Read from the keyboard or the mouse: taken after the messages posted before it is taken,
    // as Windows takes input after posted messages (a menu command runs before the keys typed
    // after it).
    bool input = false;
};

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    HCURSOR hCursor = 0;
    HBRUSH hbrBackground = 0;
    ResName lpszMenuName;
    const char* lpszClassName = nullptr;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = 0;
    HMENU hMenu = 0;
    HWND hwndParent = 0;
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

struct PAINTSTRUCT {
    HDC hdc = 0;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

// ---- Window classes and windows ------------------------------------------------------------
ATOM RegisterClass(const WNDCLASS* wc);  // 0 when the name is taken or missing
int GetClassName(HWND hwnd, char* buffer, int size);

// For a child, `menu` is the control id. Returns 0 when the class is unknown or WM_NCCREATE or
// WM_CREATE refused. WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE reach the procedure before
// this returns.
HWND CreateWindow(const char* class_name, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

WORD GetWindowWord(HWND hwnd, int offset);
WORD SetWindowWord(HWND hwnd, int offset, WORD value);  // returns the old value
LONG GetWindowLong(HWND hwnd, int offset);
WORD GetClassWord(HWND hwnd, int offset);

void SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);  // at most size - 1 characters and a NUL
int GetWindowTextLength(HWND hwnd);
std::string window_text(HWND hwnd);  // our own: the whole text

BOOL ShowWindow(HWND hwnd, int command);  // returns whether it was visible before
void UpdateWindow(HWND hwnd);             // paints it and its children now if they need it
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
void GetClientRect(HWND hwnd, RECT* rect);
void GetWindowRect(HWND hwnd, RECT* rect);  // screen pixels
void ClientToScreen(HWND hwnd, POINT* point);
void ScreenToClient(HWND hwnd, POINT* point);
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // rect 0: the whole client
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled before
void BringWindowToTop(HWND hwnd);
HWND SetFocus(HWND hwnd);  // returns the window that had the focus
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
int GetDlgCtrlID(HWND hwnd);

// ---- The queue -----------------------------------------------------------------------------
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam,
                    LPARAM lParam);  // 0xFFFF: every top-level window
void PostQuitMessage(int exit_code);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);  // FALSE for WM_QUIT
void WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
UINT RegisterWindowMessage(const char* name);  // 0xC000 and up, one number per name

ATOM GlobalAddAtom(const char* name);
ATOM GlobalDeleteAtom(ATOM atom);  // 0 when deleted
ATOM GlobalFindAtom(const char* name);
UINT GlobalGetAtomName(ATOM atom, char* buffer, int size);

HTASK GetCurrentTask();

// Hooks: WH_KEYBOARD sees each key message as it is taken from the queue (code HC_ACTION,
// wParam the virtual key, lParam the key data, bit 31 set for a release) and drops it by
// returning nonzero; WH_GETMESSAGE sees every message taken (lParam points to the MSG, which
// it may change). They run in every message loop, the modal ones of dialogs, message boxes and
// menus included.
using HOOKPROC = std::function<LRESULT(int code, WPARAM wParam, LPARAM lParam)>;
using HHOOK = WORD;
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int HC_ACTION = 0;
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE instance, HTASK task);
BOOL UnhookWindowsHookEx(HHOOK hook);

// Negative (the high bit set) when the key is down for the message being processed.
int GetKeyState(int virtual_key);

// ---- Cursors, icons, system values ---------------------------------------------------------
HCURSOR LoadCursor(HINSTANCE instance,
                   const ResName& name);  // instance 0: IDC_ARROW, IDC_WAIT, ...
HCURSOR SetCursor(HCURSOR cursor);        // returns the previous one
HCURSOR GetCursor();
std::string cursor_name(HCURSOR cursor);  // "IDC_ARROW", "IDC_WAIT", or the resource's name
HICON LoadIcon(HINSTANCE instance, const ResName& name);
int GetSystemMetrics(int index);  // SM_CXSCREEN / SM_CYSCREEN: the surface in pixels

// ---- Resources -----------------------------------------------------------------------------
// Copies string `id` with at most size - 1 characters and a NUL; returns the characters copied.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);

// ---- Message boxes -------------------------------------------------------------------------
// Modal; returns IDOK, IDCANCEL, IDYES, IDNO, ... MB_SYSTEMMODAL keeps every other window from
// input while it is open. Writes "message TEXT" to the transcript.
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);

// ---- Dialogs -------------------------------------------------------------------------------
int DialogBox(HINSTANCE instance, const ResName& name, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, const ResName& name, HWND owner, DLGPROC proc, LPARAM init);
HWND CreateDialog(HINSTANCE instance, const ResName& name, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, const ResName& name, HWND owner, DLGPROC proc,
                       LPARAM init);
BOOL EndDialog(HWND dialog, int result);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dialog, int id);
void SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
// The text as an unsigned (or signed) 16-bit number; 0, and *ok FALSE, when it is none.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed);
void CheckRadioButton(HWND dialog, int first, int last, int check);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Fills list box `list_id` with the files of `path` ("C:\DATA\*.DAT"; a directory alone means
// "*.*" in it) in lower case, then "[dir]" for subdirectories and "[-x-]" for drives as `type`
// asks (DDL_DIRECTORY, DDL_DRIVES, DDL_EXCLUSIVE), shows the directory in `static_id` (0: none)
// and makes it the current drive and directory. `path` receives the pattern alone (it never
// grows). Returns FALSE, changing nothing, when the directory does not exist.
int DlgDirList(HWND dialog, char* path, int list_id, int static_id, UINT type);
// The list's selected item (its caret item in a multiple-selection list) into `buffer`
// (128 bytes): "name.ext" for a file, "sub\" for a directory, "x:" for a drive. TRUE for a
// directory or a drive.
BOOL DlgDirSelect(HWND dialog, char* buffer, int list_id);
BOOL DlgDirSelectEx(HWND dialog, char* buffer, int size, int list_id);

// Our own: the text of list box item `index` (empty when there is none).
std::string list_box_text(HWND list, int index);

// ---- Carets --------------------------------------------------------------------------------
BOOL CreateCaret(HWND hwnd, HGDIOBJ bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL ShowCaret(HWND hwnd);

// ---- Painting ------------------------------------------------------------------------------
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetWindowDC(HWND hwnd);  // the whole window, frame included
int ReleaseDC(HWND hwnd, HDC dc);

// ---- Menus and accelerators ----------------------------------------------------------------
HMENU LoadMenu(HINSTANCE instance, const ResName& name);
HMENU GetMenu(HWND hwnd);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // -1 for a popup
// The previous MF_GRAYED / MF_DISABLED / MF_CHECKED bits, or -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // -1 when there is no such item
BOOL DestroyMenu(HMENU menu);

HACCEL LoadAccelerators(HINSTANCE instance, const ResName& name);
// Sends WM_COMMAND (lParam MAKELONG(0, 1)) for a key of the table and returns TRUE.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

// ---- Other programs ------------------------------------------------------------------------
// Starts a stand-in of ours registered under the command's program name, or else a host
// program found on PATH (no shell is involved). Above 31 on success; 2 when nothing of that
// name exists. Writes "exec CMDLINE" to the transcript.
UINT WinExec(const char* command_line, int show);
// Writes "help FILE COMMAND DATA" to the transcript, then asks the help handler, if any.
BOOL WinHelp(HWND owner, const char* file, UINT command, DWORD data);

using StandIn = std::function<UINT(std::string_view command_line, int show)>;
// Our own: makes WinExec start `start` for the program `name` ("PROGMAN"; matched without
// regard to case, a directory or ".EXE" ignored). An empty `start` removes the stand-in.
void register_standin(const std::string& name, StandIn start);
using HelpHandler =
    std::function<BOOL(HWND owner, std::string_view file, UINT command, DWORD data)>;
void set_help_handler(HelpHandler handler);

// ---- Running the window system -------------------------------------------------------------
// Connects the window system to a backend (see kvt/backend.h) and makes a fresh desktop of the
// backend's size. The backend must outlive the window system's use of it.
void start_window_system(Backend& backend);
// Destroys every window and forgets every class, menu, atom and cursor handed out.
void stop_window_system();
// The surface everything is painted on.
Surface& screen_surface();
// Paints what needs it and shows it through the backend (what happens before every wait).
void paint_and_present();

}  // namespace kvt
