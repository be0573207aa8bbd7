// The start-up hooks of the DDE client and of the copy progress dialog, and the progress
// dialog's close. Each lives in its own file so that its module can replace it whole.
#pragma once

#include <kvt/user.h>

namespace kvt::installer {

// Makes the DDE client window; nonzero when it could be made.
int ddeInit(HINSTANCE hInstance, HINSTANCE hPrevInstance);
// Registers the progress dialog's custom controls.
BOOL ControlInit(HINSTANCE hPrevInstance, HINSTANCE hInstance);
// Prepares the copy progress dialog.
BOOL ProInit(HINSTANCE hPrevInstance, HINSTANCE hInstance);
// Closes the copy progress dialog if it is open.
void ProClose();

}  // namespace kvt::installer
