// The settings dialogs. Each is modal, owned by the frame window, and trades data with its
// caller only through the run state (ui/setup_state.h). Every one ends with 1 for OK (YESNO's
// only answer, KNIGHT's only button) and 0 for Cancel or Stop.
#pragma once

#include <kvt/user.h>

namespace kvt::installer {

constexpr const char* yesno_dialog = "YESNO";
constexpr const char* vendor_dialog = "VENDOR";
constexpr const char* signal_dialog = "SIGNAL";
constexpr const char* knight_dialog = "KNIGHT";
constexpr const char* cdrom_dialog = "CDROM";
constexpr const char* direct1_dialog = "DIRECT1";
constexpr const char* dircheck_dialog = "DIRCHECK";
constexpr const char* timezone_dialog = "TIMEZONE";

// The CD-ROM drive buttons: id = character code of the letter + 36 ("C" 103 ... "N" 114).
constexpr int drive_button_id(char letter) {
    return letter + 36;
}

// DIRCHECK's five fields, ids 101 to 105, and the directory rows they show.
constexpr int dircheck_fields = 5;
constexpr const char* dircheck_labels[dircheck_fields] = {"KVT ", "Data/Trades", "Systems",
                                                          "Results", "C Programs"};
constexpr int dircheck_rows[dircheck_fields] = {1, 2, 6, 5, 4};

// The dialog procedures.
BOOL YesNoDlg(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL VendorDlg(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL SignalDlg(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL KnightDlg(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL RomDlg(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL DirDlg(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL DirCheck(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);
BOOL TimeZoneDlg(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam);

// DialogBox of template `name` owned by the frame window; the value given to EndDialog.
int show_dialog(const char* name, DLGPROC procedure);

// Puts `prompt` into `str` and asks YESNO; true for Yes (`yesno` holds the answer too).
bool ask_yes_no(const char* prompt);

}  // namespace kvt::installer
