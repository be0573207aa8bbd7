#include <kvt/installer_ui/dialogs.h>

#include <kvt/installer_ui/setup_state.h>

namespace kvt::installer {

namespace {

constexpr int ok_id = 198;
constexpr int cancel_id = 199;

// An edit field's text as the dialogs read it back: at most 59 characters.
std::string field_text(HWND d, int id) {
    char buffer[text_limit + 1] = {};
    GetDlgItemText(d, id, buffer, sizeof buffer);
    return buffer;
}

bool checked(HWND d, int id) {
    return IsDlgButtonChecked(d, id) != 0;
}

// The serial settings that SIGNAL and KNIGHT share: preset from, and stored into, the settings.
void preset_serial(HWND d) {
    CheckRadioButton(d, 103, 104, same_text(settings.baud, "9600") ? 103 : 104);
    CheckRadioButton(d, 105, 106, same_text(settings.port, "1") ? 105 : 106);
}
void store_serial(HWND d) {
    settings.baud = checked(d, 103) ? "9600" : "19200";
    settings.port = checked(d, 105) ? "1" : "2";
}
bool serial_click(HWND d, WPARAM id) {
    if (id == 103 || id == 104)
        CheckRadioButton(d, 103, 104, static_cast<int>(id));
    else if (id == 105 || id == 106)
        CheckRadioButton(d, 105, 106, static_cast<int>(id));
    else
        return false;
    return true;
}

}  // namespace

int show_dialog(const char* name, DLGPROC procedure) {
    return DialogBox(hInst, name, frmHandle, std::move(procedure));
}

bool ask_yes_no(const char* prompt) {
    set_str(prompt);
    show_dialog(yesno_dialog, YesNoDlg);
    return yesno == 1;
}

BOOL YesNoDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            SetDlgItemText(d, 100, str.c_str());
            return TRUE;  // the focus goes to Yes, the first tab stop; neither answer is checked
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (w == 101 || w == 102) {
                CheckRadioButton(d, 101, 102, static_cast<int>(w));
                return TRUE;
            }
            if (w == 199) {
                yesno = checked(d, 101) ? 1 : 0;
                EndDialog(d, 1);
                return TRUE;
            }
    }
    return FALSE;
}

BOOL VendorDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (w >= 101 && w <= 107) {
                CheckRadioButton(d, 101, 107, static_cast<int>(w));
                return TRUE;
            }
            if (w == ok_id) {
                // The buttons are tested in this order; the first checked one gives the feed.
                static const std::pair<int, const char*> order[] = {
                    {101, "SIGNAL"},  {103, "COMSTOCK"}, {102, "PCQUOTE"}, {104, "KNIGHT"},
                    {105, "REUTERS"}, {106, "BONNVL"},   {107, "NONE"}};
                for (const auto& [id, feed] : order)
                    if (checked(d, id)) {
                        settings.feed = feed;
                        break;
                    }
                EndDialog(d, 1);
                return TRUE;
            }
            if (w == cancel_id) {
                EndDialog(d, 0);
                return TRUE;
            }
    }
    return FALSE;
}

BOOL SignalDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            preset_serial(d);
            CheckRadioButton(d, 108, 109, same_text(settings.satflag, "Y") ? 108 : 109);
            SetDlgItemText(d, 101,
                           settings.password.c_str());  // a password-style edit: shown masked
            SetDlgItemText(d, 102, settings.rosdir.c_str());
            SetDlgItemText(d, 107, settings.channel.c_str());
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (serial_click(d, w)) return TRUE;
            if (w == 108 || w == 109) {
                CheckRadioButton(d, 108, 109, static_cast<int>(w));
                return TRUE;
            }
            if (w == ok_id) {
                store_serial(d);
                settings.satflag = checked(d, 108) ? "Y" : "N";
                settings.password = field_text(d, 101);
                settings.rosdir = field_text(d, 102);
                settings.channel = field_text(d, 107);
                EndDialog(d, 1);
                return TRUE;
            }
            if (w == cancel_id) {
                EndDialog(d, 0);
                return TRUE;
            }
    }
    return FALSE;
}

BOOL KnightDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            preset_serial(d);
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (serial_click(d, w)) return TRUE;
            if (w == ok_id) {
                store_serial(d);
                EndDialog(d, 1);
                return TRUE;
            }
    }
    return FALSE;
}

BOOL RomDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    constexpr int first_drive = drive_button_id('C'), last_drive = drive_button_id('N');
    switch (msg) {
        case WM_INITDIALOG:
            CheckRadioButton(d, 101, 102, settings.cdInstalled ? 101 : 102);
            if (!settings.cddrive.empty() && settings.cddrive[0] >= 'C' &&
                settings.cddrive[0] <= 'N')
                CheckRadioButton(d, first_drive, last_drive, drive_button_id(settings.cddrive[0]));
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (w == 101 || w == 102) {
                CheckRadioButton(d, 101, 102, static_cast<int>(w));
                return TRUE;
            }
            if (w >= static_cast<WPARAM>(first_drive) && w <= static_cast<WPARAM>(last_drive)) {
                CheckRadioButton(d, first_drive, last_drive, static_cast<int>(w));
                // The letter is taken at once; Cancel does not take it back.
                char letter = static_cast<char>(w - 36);
                if (settings.cddrive.empty())
                    settings.cddrive = std::string(1, letter);
                else
                    settings.cddrive[0] = letter;
                return TRUE;
            }
            if (w == ok_id) {
                settings.cdInstalled = checked(d, 101) ? 1 : 0;
                EndDialog(d, 1);
                return TRUE;
            }
            if (w == cancel_id) {
                EndDialog(d, 0);
                return TRUE;
            }
    }
    return FALSE;
}

BOOL DirDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            SetDlgItemText(d, 100, str.c_str());
            SetDlgItemText(d, 101, szCurrentDir.c_str());
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (w == ok_id) {
                szCurrentDir = field_text(d, 101);
                EndDialog(d, 1);
                return TRUE;
            }
            if (w == cancel_id) {
                EndDialog(d, 0);
                return TRUE;
            }
    }
    return FALSE;
}

BOOL DirCheck(HWND d, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            for (int i = 0; i < dircheck_fields; ++i)
                SetDlgItemText(d, 101 + i, settings.dirArray[dircheck_rows[i]].c_str());
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (w == ok_id) {
                for (int i = 0; i < dircheck_fields; ++i)
                    settings.dirArray[dircheck_rows[i]] = field_text(d, 101 + i);
                EndDialog(d, 1);
                return TRUE;
            }
            if (w == cancel_id) {
                EndDialog(d, 0);
                return TRUE;
            }
    }
    return FALSE;
}

BOOL TimeZoneDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    static const char* zones[] = {"EST5", "CST6", "MST7", "PST8PDT"};
    switch (msg) {
        case WM_INITDIALOG:
            for (int i = 0; i < 4; ++i)
                if (same_text(settings.acttimezone, zones[i]))
                    CheckRadioButton(d, 101, 106, 101 + i);
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (w >= 101 && w <= 106) {
                CheckRadioButton(d, 101, 106, static_cast<int>(w));
                return TRUE;
            }
            if (w == ok_id) {
                for (int i = 0; i < 4; ++i)
                    if (checked(d, 101 + i)) settings.acttimezone = zones[i];
                EndDialog(d, 1);
                return TRUE;
            }
            if (w == cancel_id) {
                EndDialog(d, 0);
                return TRUE;
            }
    }
    return FALSE;
}

}  // namespace kvt::installer
