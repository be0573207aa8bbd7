/*
 * Holds the variables through which the dialogs and their callers exchange prompts and answers,
 * with their start values. Messages pass through the shared `str`, so showing one replaces any
 * prompt still in it.
 */
#include <kvt/installer_ui/setup_state.h>

namespace kvt::installer {

HINSTANCE hInst = 0;
std::unique_ptr<winsupport::TestMess> aMessageBox;
winsupport::Frame* frmid = nullptr;
HWND frmHandle = 0;
std::string str;
HCURSOR hHourCursor = 0;
HCURSOR hSaveCursor = 0;

Settings settings;
bool hasSetup = false;
bool didInstall = false;
int yesno = 1;
bool useCurrent = false;
int ddeflag = 0;
std::string szCurrentDir;

const char* set_str(std::string_view text) {
    str = cut(text, str_limit);
    return str.c_str();
}

void show_message(std::string_view text) {
    set_str(text);
    // Made on first use and then kept; reset_setup_state leaves it in place.
    if (!aMessageBox) aMessageBox = winsupport::TestMess::create();
    aMessageBox->debugText(str.c_str()).display();
}

void reset_setup_state() {
    hInst = 0;
    frmid = nullptr;
    frmHandle = 0;
    str.clear();
    hHourCursor = hSaveCursor = 0;
    settings = Settings();
    hasSetup = didInstall = useCurrent = false;
    yesno = 1;
    ddeflag = 0;
    szCurrentDir.clear();
}

}  // namespace kvt::installer
