// The settings dialogs' templates. Positions and sizes are in dialog units (a quarter of a cell
// across, an eighth down); every control starts on a cell, and a group box is one row taller
// than its buttons at each end.
#include <kvt/installer_ui/dialogs.h>
#include <kvt/installer_ui/setup_resources.h>

namespace kvt::installer {

namespace {

// Without WS_CAPTION the dialogs have no title bar, so the captions are empty and headings such as
// "Signal Setup" are static texts inside the dialog.
constexpr DWORD dialog_style = WS_POPUP | WS_BORDER | DS_MODALFRAME;
// WS_GROUP starts a new arrow-key group and WS_TABSTOP lets Tab reach it; the plain `radio`
// buttons that follow carry neither and so join this group. BS_RADIOBUTTON does not check itself
// on a click, so the dialog procedure has to do it.
constexpr DWORD first_radio = BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP;
constexpr DWORD radio = BS_RADIOBUTTON;
constexpr DWORD edit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP;
// WS_GROUP ends the radio group before it; without it the arrow keys would run on from the last
// radio button to OK. push_button lacks it, so Cancel or Stop shares OK's group.
constexpr DWORD ok_button = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
constexpr DWORD push_button = BS_PUSHBUTTON | WS_TABSTOP;

DialogItemTemplate text(int id, const char* t, int x, int y, int cx, DWORD style = SS_LEFT) {
    return {id, "static", t, x, y, cx, 8, style};
}
// The id -1 is for controls that no dialog procedure addresses. The box has no WS_GROUP, since the
// first_radio after it opens the group.
DialogItemTemplate group(const char* t, int x, int y, int cx, int cy) {
    return {-1, "button", t, x, y, cx, cy, BS_GROUPBOX};
}
DialogItemTemplate button(int id, const char* t, int x, int y, int cx, DWORD style) {
    return {id, "button", t, x, y, cx, 8, style};
}
// `extra` adds to the common edit style, as ES_PASSWORD does for the SIGNAL password; the text
// starts empty because the dialog procedure fills it in at WM_INITDIALOG.
DialogItemTemplate field(int id, int x, int y, int cx, DWORD extra = 0) {
    return {id, "edit", "", x, y, cx, 8, edit | extra};
}

// A pair of radio buttons under a group box, as the serial settings and yes/no groups are.
void pair(std::vector<DialogItemTemplate>& items, const char* title, int x, int y, int first_id,
          const char* a, const char* b) {
    // The height of 32 is four rows: the title, two buttons and a bottom margin.
    items.push_back(group(title, x, y, 64, 32));
    items.push_back(button(first_id, a, x + 8, y + 8, 48, first_radio));
    // The second button takes first_id + 1, so the two ids must be consecutive, as baud_9600 and
    // baud_19200 (103 and 104) are.
    items.push_back(button(first_id + 1, b, x + 8, y + 16, 48, radio));
}

// YesNoDlg fills the empty prompt from `str`. OK has the id 199 here, not ok_button_id, and the
// procedure has to test for the same id.
DialogTemplate yesno_template() {
    return {yesno_dialog,
            "",
            dialog_style,
            60,
            40,
            160,
            72,
            {text(yesno_ids::prompt, "", 8, 8, 144), group("", 40, 22, 80, 24),
             button(yesno_ids::yes, "&Yes", 48, 30, 32, first_radio),
             button(yesno_ids::no, "&No", 84, 30, 28, radio),
             button(yesno_ids::ok, "&OK", 56, 56, 48, ok_button)}};
}

DialogTemplate vendor_template() {
    // The names must stay in the order of vendor_ids, since the loop numbers the buttons by
    // position: "ComStock" has index 2 and gets 101 + 2 = 103, which is vendor_ids::comstock. Any
    // other order would make a label select the wrong feed.
    static const char* names[] = {"Signal",  "PC-Quote",   "ComStock",     "Knight-Ridder",
                                  "Reuters", "Bonneville", "No Quote Feed"};
    std::vector<DialogItemTemplate> items{group("Select Quote Vendor", 8, 8, 104, 72)};
    for (int i = 0; i < 7; ++i)
        items.push_back(button(vendor_ids::signal + i, names[i], 16, 16 + 8 * i, 88,
                               i == 0 ? first_radio : radio));
    items.push_back(button(ok_button_id, "OK", 124, 16, 44, ok_button));
    // Stop carries the cancel id, so it ends the dialog just as Cancel does elsewhere.
    items.push_back(button(cancel_button_id, "Stop", 124, 32, 44, push_button));
    return {vendor_dialog, "", dialog_style, 60, 32, 180, 88, std::move(items)};
}

DialogTemplate signal_template() {
    std::vector<DialogItemTemplate> items{text(-1, "Signal Setup", 0, 8, 240, SS_CENTER),
                                          text(-1, "Current Password", 8, 24, 104),
                                          field(signal_ids::password, 116, 24, 64, ES_PASSWORD),
                                          text(-1, "Directory with SIGNAL.ASC", 8, 32, 104),
                                          field(signal_ids::directory, 116, 32, 116),
                                          text(-1, "Lotus Channel #  (0 - 100)", 8, 40, 104),
                                          field(signal_ids::channel, 116, 40, 40)};
    // The boxes are 64 wide and 80 apart, the last ending at 168 + 64 = 232 of 240 units. The
    // first two take the shared ids 103 to 106, so this dialog's own controls must stay clear of
    // those.
    pair(items, "BAUD Rate", 8, 56, serial_ids::baud_9600, "9600", "19200");
    pair(items, "Serial Port", 88, 56, serial_ids::com1, "COM1", "COM2");
    pair(items, "Satellite", 168, 56, signal_ids::satellite_yes, "Yes", "No");
    items.push_back(button(ok_button_id, "OK", 56, 104, 48, ok_button));
    items.push_back(button(cancel_button_id, "Cancel", 136, 104, 48, push_button));
    return {signal_dialog, "", dialog_style, 20, 32, 240, 120, std::move(items)};
}

DialogTemplate knight_template() {
    std::vector<DialogItemTemplate> items{
        text(-1, "Knight-Ridder / ComStock Setup", 0, 8, 176, SS_CENTER)};
    // These are the same serial ids as in SIGNAL, which lets preset_serial and store_serial serve
    // both dialogs.
    pair(items, "BAUD Rate", 12, 24, serial_ids::baud_9600, "9600", "19200");
    pair(items, "Serial Port", 100, 24, serial_ids::com1, "COM1", "COM2");
    items.push_back(button(ok_button_id, "OK", 64, 64, 48, ok_button));
    return {knight_dialog, "", dialog_style, 60, 40, 176, 80, std::move(items)};
}

DialogTemplate cdrom_template() {
    std::vector<DialogItemTemplate> items;
    pair(items, "CD Installed", 8, 8, cdrom_ids::installed_yes, "Yes", "No");
    items.push_back(group("CD Drive Letter", 80, 8, 128, 40));
    static const char* letters[] = {
        "C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:", "M:", "N:"};
    // The letters fill rows of four: index 5, "H:", lands at x = 88 + 28 * 1 = 116 and y = 16 + 8
    // * 1 = 24, with id 72 + 36 = 108. Only the first is a first_radio, so all twelve form one
    // group.
    for (int i = 0; i < 12; ++i)
        items.push_back(button(drive_button_id(letters[i][0]), letters[i], 88 + 28 * (i % 4),
                               16 + 8 * (i / 4), 28, i == 0 ? first_radio : radio));
    items.push_back(button(ok_button_id, "OK", 48, 64, 48, ok_button));
    items.push_back(button(cancel_button_id, "Cancel", 120, 64, 48, push_button));
    return {cdrom_dialog, "", dialog_style, 52, 40, 216, 80, std::move(items)};
}

// DirDlg replaces "Directory Query" with the question in `str` before the dialog is used.
DialogTemplate direct1_template() {
    return {direct1_dialog,
            "",
            dialog_style,
            20,
            48,
            280,
            56,
            {text(direct1_ids::prompt, "Directory Query", 8, 8, 264, SS_CENTER),
             field(direct1_ids::directory, 8, 24, 264),
             button(ok_button_id, "OK", 72, 40, 48, ok_button),
             button(cancel_button_id, "Cancel", 160, 40, 48, push_button)}};
}

DialogTemplate dircheck_template() {
    std::vector<DialogItemTemplate> items{
        text(-1, "Verify Directory Settings", 0, 8, 280, SS_CENTER)};
    // A label and its field share a row. The fifth row starts at 24 + 8 * 4 = 56, and a sixth
    // would end at 72, right against the buttons.
    for (int i = 0; i < dircheck_fields; ++i) {
        items.push_back(text(-1, dircheck_labels[i], 8, 24 + 8 * i, 48));
        items.push_back(field(dircheck_ids::first_field + i, 60, 24 + 8 * i, 212));
    }
    items.push_back(button(ok_button_id, "OK", 72, 72, 48, ok_button));
    items.push_back(button(cancel_button_id, "Cancel", 160, 72, 48, push_button));
    return {dircheck_dialog, "", dialog_style, 20, 40, 280, 88, std::move(items)};
}

// The zones stand in the order of the table in TimeZoneDlg, which pairs them by distance from
// first_zone.
DialogTemplate timezone_template() {
    return {timezone_dialog,
            "",
            dialog_style,
            60,
            40,
            160,
            88,
            {text(-1, "Select Time Zone", 0, 8, 160, SS_CENTER), group("", 24, 16, 112, 48),
             button(timezone_ids::first_zone, "US (Eastern)", 32, 24, 96, first_radio),
             button(timezone_ids::first_zone + 1, "US (Central)", 32, 32, 96, radio),
             button(timezone_ids::first_zone + 2, "US (Mountain)", 32, 40, 96, radio),
             button(timezone_ids::last_zone, "US (Pacific)", 32, 48, 96, radio),
             button(ok_button_id, "OK", 24, 72, 48, ok_button),
             button(cancel_button_id, "Cancel", 88, 72, 48, push_button)}};
}

}  // namespace

// The templates are appended with no look at what `r` already holds, so a second call on the same
// Resources would add each of them again.
void add_setup_dialogs(Resources& r) {
    r.dialogs.push_back(yesno_template());
    r.dialogs.push_back(vendor_template());
    r.dialogs.push_back(signal_template());
    r.dialogs.push_back(knight_template());
    r.dialogs.push_back(cdrom_template());
    r.dialogs.push_back(direct1_template());
    r.dialogs.push_back(dircheck_template());
    r.dialogs.push_back(timezone_template());
}

}  // namespace kvt::installer
