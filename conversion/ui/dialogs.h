// The dialog procedures of the data manager. Each registers its dialog with the help hook while
// it is open and answers "F1_Help" with the help of the current context.
#pragma once

#include <kvt/user.h>

namespace kvt::conversion_ui {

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
