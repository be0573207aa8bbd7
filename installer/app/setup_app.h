// The setup program's entry and its command handler.
#pragma once

#include <kvt/user.h>

namespace kvt::installer {

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int cmdShow);

// The frame's handler of WM_COMMAND and of WM_USER and WM_USER + 1; acts on WM_COMMAND only.
void CommandHandler(HWND callid, UINT iMessage, WPARAM wParam, LPARAM lParam);

}  // namespace kvt::installer
