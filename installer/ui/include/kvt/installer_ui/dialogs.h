// The settings dialogs. Each is modal, owned by the frame window, and trades data with its
// caller only through the run state (ui/setup_state.h). Every one ends with 1 for OK (YESNO's
// only answer, KNIGHT's only button) and 0 for Cancel or Stop.
#pragma once

#include <kvt/dialog_buttons.h>
#include <kvt/user.h>

namespace kvt::installer {

// Each template's name and the ids of its controls (dialog_templates.cpp lays them out); OK and
// Cancel or Stop are kvt::ok_button_id and kvt::cancel_button_id unless named here.

// A question (in `str`) answered Yes or No; its one push button, OK, is 199.
constexpr const char* yesno_dialog = "YESNO";
namespace yesno_ids {
constexpr int prompt = 100, yes = 101, no = 102, ok = 199;
}

// Seven radio buttons, one per feed; OK and Stop.
constexpr const char* vendor_dialog = "VENDOR";
namespace vendor_ids {
constexpr int signal = 101, pc_quote = 102, comstock = 103, knight = 104, reuters = 105,
              bonneville = 106, no_feed = 107;
}

// The serial settings that SIGNAL and KNIGHT share.
namespace serial_ids {
constexpr int baud_9600 = 103, baud_19200 = 104, com1 = 105, com2 = 106;
}

constexpr const char* signal_dialog = "SIGNAL";
namespace signal_ids {
constexpr int password = 101, directory = 102, channel = 107, satellite_yes = 108,
              satellite_no = 109;
}

constexpr const char* knight_dialog = "KNIGHT";  // the serial settings and OK only

constexpr const char* cdrom_dialog = "CDROM";
namespace cdrom_ids {
constexpr int installed_yes = 101, installed_no = 102;
}

// The CD-ROM drive buttons: id = character code of the letter + 36 ("C" 103 ... "N" 114).
constexpr int drive_button_id(char letter) {
    return letter + 36;
}
constexpr char drive_of_button(int id) {
    return static_cast<char>(id - 36);
}

// A question (in `str`) and the directory answered.
constexpr const char* direct1_dialog = "DIRECT1";
namespace direct1_ids {
constexpr int prompt = 100, directory = 101;
}

// DIRCHECK's five fields, ids 101 to 105, and the directory rows they show.
constexpr const char* dircheck_dialog = "DIRCHECK";
namespace dircheck_ids {
constexpr int first_field = 101;
}
constexpr int dircheck_fields = 5;
constexpr const char* dircheck_labels[dircheck_fields] = {"KVT ", "Data/Trades", "Systems",
                                                          "Results", "C Programs"};
constexpr int dircheck_rows[dircheck_fields] = {1, 2, 6, 5, 4};

// Four radio buttons, one per zone: Eastern, Central, Mountain, Pacific.
constexpr const char* timezone_dialog = "TIMEZONE";
namespace timezone_ids {
constexpr int first_zone = 101, last_zone = 104;
}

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
