// The setup program's run state: what its start-up makes, what the dialogs hand back and which
// groups of settings a Setup or an installation answered.
//
// Dialogs talk to their callers only through these variables: a prompt goes in through `str`,
// answers come back in `settings`, `yesno` and `szCurrentDir`.
#pragma once

#include <kvt/ascii.h>
#include <kvt/user.h>

#include <memory>
#include <string>
#include <string_view>

#include <kvt/installer_config/settings.h>
#include <kvt/winsupport/frame.h>
#include <kvt/winsupport/test_mess.h>

namespace kvt::installer {

// The shared text of 256 characters: the prompt of a dialog, the text of a message.
constexpr std::size_t str_limit = 255;

extern HINSTANCE hInst;
extern std::unique_ptr<winsupport::TestMess> aMessageBox;
extern winsupport::Frame* frmid;
extern HWND frmHandle;
extern std::string str;
extern HCURSOR hHourCursor;
extern HCURSOR hSaveCursor;

extern Settings settings;         // the settings, the directory table and the changed-flags
extern bool hasSetup;             // settings were gathered in this run
extern bool didInstall;           // an installation was started in this run
extern int yesno;                 // the last YESNO answer, 1 for Yes
extern bool useCurrent;           // the installation keeps the configured directories
extern int ddeflag;               // the DDE client window could be made
extern std::string szCurrentDir;  // the one line that DIRECT1 shows and gives back

// Puts `text` into `str` (cut to its 255 characters) and returns it.
const char* set_str(std::string_view text);
// Shows `text` through the message box object, by way of `str`.
void show_message(std::string_view text);

// Back to the values of a fresh start (for programs that run more than once in a process).
void reset_setup_state();

}  // namespace kvt::installer
