// The dialog procedures of the data manager. Each registers its dialog with the help hook while
// it is open and answers "F1_Help" with the help of the current context.
#pragma once

#include <kvt/dialog_buttons.h>
#include <kvt/user.h>

namespace kvt::conversion_ui {

// The ids of the templates' controls (resources.cpp lays them out); OK and Cancel are
// kvt::ok_button_id and kvt::cancel_button_id, but for the Open dialog's IDOK and IDCANCEL.

// YESNO: the question (in the shell's text) and two push buttons.
namespace yesno_ids {
constexpr int prompt = 100, yes = 101, no = 102;
}
// ASCIITYPE: a radio button per kind of file; OK and Cancel.
namespace asciitype_ids {
constexpr int delimited = 101, fixed_records = 102;
}
// PERIODTYPE: a radio button per kind of period; OK and Cancel.
namespace periodtype_ids {
constexpr int daily = 101, minute = 102, tick = 103;
}
// INITVAL and QSTRING: a prompt and the edit of the answer; OK only.
namespace question_ids {
constexpr int prompt = 100, answer = 101;
}
// DATE: the start and stop dates; OK only.
namespace date_ids {
constexpr int start = 101, stop = 102;
}
// The position dialogs (DAILYDATA ... DTICKDATA): their edits from 101 on, a start and a stop
// edit per row for fixed records, one field number per row for delimited files; OK and Cancel.
namespace position_ids {
constexpr int first_edit = 101;
}
// The Open dialog.
namespace open_ids {
constexpr int prompt = 400, name = 401, files_in = 402, directory = 403, list = 404;
}

BOOL YESNODLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ASCIITYPE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PERIODTYPE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL INITVALS(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL INITSTR(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DATE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL POSITIONDATA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL OPENDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The last edit of the position dialog for the definition's file type and period kind.
int last_position_edit();

}  // namespace kvt::conversion_ui
