/*
 * Runs the setup program's modal settings dialogs, whose procedures typically copy the shared run
 * state into the controls at WM_INITDIALOG and read the controls back on OK. In WM_COMMAND the
 * radio groups are tried first, then answer_ok_or_cancel, which gets the storing code as a
 * callback; a message that nothing takes returns FALSE and is left to the dialog manager. Data
 * passes through globals such as `settings`, `str` and `szCurrentDir`, so a caller sets them
 * before show_dialog and reads them afterwards. Choices stay in the controls until OK, except the
 * drive letter, which RomDlg stores at the click.
 */
#include <kvt/installer_ui/dialogs.h>

#include <kvt/installer_ui/setup_state.h>

#include <iterator>

namespace kvt::installer {

namespace {

// An edit field's text as the dialogs read it back: at most 59 characters.
std::string field_text(HWND d, int id) {
    // The size passed includes the terminator, so longer text is cut to text_limit characters; the
    // zeroed buffer yields an empty string when nothing is copied.
    char buffer[text_limit + 1] = {};
    GetDlgItemText(d, id, buffer, sizeof buffer);
    return buffer;
}

bool checked(HWND d, int id) {
    return IsDlgButtonChecked(d, id) != 0;
}

// A click on a radio button of the group `first`..`last` checks it alone.
bool radio_click(HWND d, WPARAM id, int first, int last) {
    // False tells the caller that the id belongs elsewhere, so it can go on to the next group or
    // the push buttons.
    if (id < static_cast<WPARAM>(first) || id > static_cast<WPARAM>(last)) return false;
    CheckRadioButton(d, first, last, static_cast<int>(id));
    return true;
}

// The serial settings that SIGNAL and KNIGHT share: preset from, and stored into, the settings.
void preset_serial(HWND d) {
    using namespace serial_ids;
    // A speed that does not match "9600", an empty one included, shows as 19200, and a port that
    // does not match "1" shows as COM2; OK then stores what is shown.
    CheckRadioButton(d, baud_9600, baud_19200,
                     ascii::iequal(settings.baud, "9600") ? baud_9600 : baud_19200);
    CheckRadioButton(d, com1, com2, ascii::iequal(settings.port, "1") ? com1 : com2);
}
void store_serial(HWND d) {
    // preset_serial has checked one button of each pair, so "not the first" means the second.
    settings.baud = checked(d, serial_ids::baud_9600) ? "9600" : "19200";
    settings.port = checked(d, serial_ids::com1) ? "1" : "2";
}
bool serial_click(HWND d, WPARAM id) {
    using namespace serial_ids;
    // The ranges 103 to 104 and 105 to 106 do not overlap, so a click changes one pair and leaves
    // the other alone.
    return radio_click(d, id, baud_9600, baud_19200) || radio_click(d, id, com1, com2);
}

}  // namespace

int show_dialog(const char* name, DLGPROC procedure) {
    // DialogBox returns only after the procedure has ended the dialog, so by then the run state
    // holds the answer.
    return DialogBox(hInst, name, frmHandle, std::move(procedure));
}

bool ask_yes_no(const char* prompt) {
    set_str(prompt);
    show_dialog(yesno_dialog, YesNoDlg);
    // The answer is read from `yesno` because the dialog's own result is 1 for OK whether Yes or
    // No was checked.
    return yesno == 1;
}

BOOL YesNoDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace yesno_ids;
    switch (msg) {
        case WM_INITDIALOG:
            SetDlgItemText(d, prompt, str.c_str());
            return TRUE;  // the focus goes to Yes, the first tab stop; neither answer is checked
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (radio_click(d, w, yes, no)) return TRUE;
            // The pair names this dialog's OK, 199, with 0 in the cancel place because YESNO has
            // no such button. OK with neither answer checked stores 0, which counts as No.
            if (answer_ok_or_cancel(d, w, [&] { yesno = checked(d, yes) ? 1 : 0; }, {ok, 0}))
                return TRUE;
    }
    return FALSE;
}

BOOL VendorDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    namespace ids = vendor_ids;  // by name: `signal` alone is also the C library's
    switch (msg) {
        // No feed is preselected, whatever settings.feed holds.
        case WM_INITDIALOG:
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (radio_click(d, w, ids::signal, ids::no_feed)) return TRUE;
            if (answer_ok_or_cancel(d, w, [&] {
                    // The buttons are tested in this order; the first checked one gives the feed.
                    static const std::pair<int, const char*> order[] = {
                        {ids::signal, "SIGNAL"},    {ids::comstock, "COMSTOCK"},
                        {ids::pc_quote, "PCQUOTE"}, {ids::knight, "KNIGHT"},
                        {ids::reuters, "REUTERS"},  {ids::bonneville, "BONNVL"},
                        {ids::no_feed, "NONE"}};
                    // radio_click leaves one button checked at most. When none is, the loop finds
                    // nothing and settings.feed keeps its former value.
                    for (const auto& [id, feed] : order)
                        if (checked(d, id)) {
                            settings.feed = feed;
                            break;
                        }
                }))
                return TRUE;
    }
    return FALSE;
}

BOOL SignalDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace signal_ids;
    switch (msg) {
        case WM_INITDIALOG:
            preset_serial(d);
            // A flag that does not match "Y" shows as No, and OK then stores it as "N".
            CheckRadioButton(d, satellite_yes, satellite_no,
                             ascii::iequal(settings.satflag, "Y") ? satellite_yes : satellite_no);
            SetDlgItemText(d, password,
                           settings.password.c_str());  // a password-style edit: shown masked
            SetDlgItemText(d, directory, settings.rosdir.c_str());
            SetDlgItemText(d, channel, settings.channel.c_str());
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            // The radio ranges leave out the edit fields 101, 102 and 107, so notifications from
            // those fields fall through both tests.
            if (serial_click(d, w) || radio_click(d, w, satellite_yes, satellite_no)) return TRUE;
            if (answer_ok_or_cancel(d, w, [&] {
                    store_serial(d);
                    settings.satflag = checked(d, satellite_yes) ? "Y" : "N";
                    settings.password = field_text(d, password);
                    settings.rosdir = field_text(d, directory);
                    settings.channel = field_text(d, channel);
                }))
                return TRUE;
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
            // KNIGHT has no Cancel button, so leaving it through OK stores the serial settings
            // even if nothing was clicked.
            if (answer_ok_or_cancel(
                    d, w, [&] { store_serial(d); }, ok_button_only))
                return TRUE;
    }
    return FALSE;
}

BOOL RomDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace cdrom_ids;
    // The ids run from 67 + 36 = 103 to 78 + 36 = 114 without a gap, which CheckRadioButton needs
    // to treat the letters as one group.
    constexpr int first_drive = drive_button_id('C'), last_drive = drive_button_id('N');
    switch (msg) {
        case WM_INITDIALOG:
            CheckRadioButton(d, installed_yes, installed_no,
                             settings.cdInstalled ? installed_yes : installed_no);
            // Only the first character counts, so "D:" selects D. A character outside C to N has
            // no button and must be kept out: 'B' would give 66 + 36 = 102, the id of the "No"
            // button in the other group.
            if (!settings.cddrive.empty() && settings.cddrive[0] >= 'C' &&
                settings.cddrive[0] <= 'N')
                CheckRadioButton(d, first_drive, last_drive, drive_button_id(settings.cddrive[0]));
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (radio_click(d, w, installed_yes, installed_no)) return TRUE;
            if (radio_click(d, w, first_drive, last_drive)) {
                // The letter is taken at once; Cancel does not take it back.
                const char letter = drive_of_button(static_cast<int>(w));
                // Only the first character is replaced, so the rest of the setting survives: a
                // click on id 106 gives 'F' and turns "D:" into "F:". An empty string has no first
                // character to overwrite and becomes "F".
                if (settings.cddrive.empty())
                    settings.cddrive = std::string(1, letter);
                else
                    settings.cddrive[0] = letter;
                return TRUE;
            }
            // Only the installed flag waits for OK.
            if (answer_ok_or_cancel(
                    d, w, [&] { settings.cdInstalled = checked(d, installed_yes) ? 1 : 0; }))
                return TRUE;
    }
    return FALSE;
}

// The caller puts the question in `str` and a starting directory in szCurrentDir. The answer comes
// back in szCurrentDir too, so after Cancel it still holds the starting value.
BOOL DirDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace direct1_ids;
    switch (msg) {
        case WM_INITDIALOG:
            SetDlgItemText(d, prompt, str.c_str());
            SetDlgItemText(d, directory, szCurrentDir.c_str());
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (answer_ok_or_cancel(d, w, [&] { szCurrentDir = field_text(d, directory); }))
                return TRUE;
    }
    return FALSE;
}

BOOL DirCheck(HWND d, UINT msg, WPARAM w, LPARAM) {
    using dircheck_ids::first_field;
    switch (msg) {
        case WM_INITDIALOG:
            // dircheck_rows maps a field to its directory row, and the two orders differ: the
            // third field, id 103 with the label "Systems", shows row 6.
            for (int i = 0; i < dircheck_fields; ++i)
                SetDlgItemText(d, first_field + i, settings.dirArray[dircheck_rows[i]].c_str());
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (answer_ok_or_cancel(d, w, [&] {
                    // Storing must use the same map as the presetting, or directories would change
                    // places. Rows 0 and 3 have no field and stay as they were.
                    for (int i = 0; i < dircheck_fields; ++i)
                        settings.dirArray[dircheck_rows[i]] = field_text(d, first_field + i);
                }))
                return TRUE;
    }
    return FALSE;
}

BOOL TimeZoneDlg(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace timezone_ids;
    // The position in this table is the button's distance from first_zone, so "MST7" belongs to id
    // 103, "US (Mountain)" in the template.
    static const char* zones[] = {"EST5", "CST6", "MST7", "PST8PDT"};
    // This catches a table whose length differs from the button range, but not a wrong order. The
    // loops below run to a literal 4, which has to change along with the table.
    static_assert(std::size(zones) == last_zone - first_zone + 1);
    switch (msg) {
        case WM_INITDIALOG:
            // A setting that matches no entry leaves all four buttons unchecked.
            for (int i = 0; i < 4; ++i)
                if (ascii::iequal(settings.acttimezone, zones[i]))
                    CheckRadioButton(d, first_zone, last_zone, first_zone + i);
            return TRUE;
        case WM_DESTROY:
            return TRUE;
        case WM_COMMAND:
            if (radio_click(d, w, first_zone, last_zone)) return TRUE;
            if (answer_ok_or_cancel(d, w, [&] {
                    // With no button checked, acttimezone keeps its former value, so OK alone does
                    // not replace a zone that is not in the table.
                    for (int i = 0; i < 4; ++i)
                        if (checked(d, first_zone + i)) settings.acttimezone = zones[i];
                }))
                return TRUE;
    }
    return FALSE;
}

}  // namespace kvt::installer
