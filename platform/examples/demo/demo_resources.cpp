// The demonstration program's resources.
#include "demo.h"

namespace demo {

using namespace kvt;

// The control ids below are what the dialog procedures in main.cpp use as plain numbers, so a
// change here must be made there too.
Resources resources() {
    Resources r;
    // Both are wsprintf formats: the first is given the name and the speed, the second the name
    // alone. The placeholders must keep matching those calls.
    r.strings = {{1, "Settings: %s, %s"}, {2, "Saved %s."}};
    // Save starts grayed and is enabled once the settings dialog has been accepted.
    r.menus.push_back(
        {"DemoMenu",
         {popup("&File", {item("&Open...\tCtrl+O", cmd_open), item("&Settings...", cmd_settings),
                          item("&Progress", cmd_progress), item("Sa&ve", cmd_save, MF_GRAYED),
                          separator(), item("&Busy", cmd_busy), item("E&xit\tCtrl+X", cmd_exit)}),
          popup("&Help", {item("&Index", cmd_help), item("&Clock", cmd_clock),
                          item("&About\tF1", cmd_about)})}});
    // The first two entries match virtual keys. The last has no FVIRTKEY and matches a character:
    // 'X' is 88, and 88 - 64 = 24 is what Ctrl+X produces.
    r.accelerators.push_back({"DemoKeys",
                              {{FVIRTKEY | FCONTROL, 'O', cmd_open},
                               {FVIRTKEY, VK_F1, cmd_about},
                               {0, 'X' - 64, cmd_exit}}});
    r.cursors = {"DemoCursor"};
    r.icons = {"DemoIcon"};

    const DWORD dialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // WS_GROUP on 103 opens the radio group and WS_GROUP on 105 closes it, so the arrow keys move
    // between Slow and Fast only.
    r.dialogs.push_back(
        {"SETTINGS",
         "Settings",
         dialog,
         20,
         10,
         168,
         112,
         {
             {100, "static", "&Name:", 8, 8, 40, 8, SS_LEFT},
             {101, "edit", "", 56, 8, 64, 8, ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER},
             {-1, "static", "&Password:", 8, 24, 44, 8, SS_LEFT},
             {102, "edit", "", 56, 24, 64, 8,
              ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER},
             {-1, "button", "Speed", 8, 40, 72, 40, BS_GROUPBOX},
             {103, "button", "&Slow", 16, 52, 52, 8, BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP},
             {104, "button", "&Fast", 16, 64, 52, 8, BS_RADIOBUTTON},
             {105, "button", "&Beep", 92, 52, 52, 8, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
             {IDOK, "button", "OK", 24, 92, 48, 8, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, "button", "Cancel", 96, 92, 48, 8, BS_PUSHBUTTON | WS_TABSTOP},
         }});
    // LBS_NOTIFY is what makes the list report selections and double clicks to open_dlg.
    // SS_NOPREFIX keeps an ampersand in a directory name visible.
    r.dialogs.push_back(
        {300,
         "Open",
         dialog,
         10,
         4,
         168,
         128,
         {
             {400, "static", "File &Name:", 8, 8, 48, 8, SS_LEFT},
             {401, "edit", "", 60, 8, 100, 8, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER},
             {402, "static", "&Files in", 8, 24, 36, 8, SS_LEFT},
             {403, "static", "", 48, 24, 112, 8, SS_LEFT | SS_NOPREFIX},
             {404, "listbox", "", 8, 40, 100, 64,
              LBS_SORT | LBS_NOTIFY | LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
             {IDOK, "button", "&Select", 116, 40, 44, 8, BS_DEFPUSHBUTTON | WS_TABSTOP},
             {IDCANCEL, "button", "Cancel", 116, 56, 44, 8, BS_PUSHBUTTON | WS_TABSTOP},
         }});
    // WS_VISIBLE is added because CreateDialog, unlike DialogBox, does not show a dialog without
    // it. The GAUGE class must be registered before this dialog is created.
    r.dialogs.push_back(
        {"PROGRESS",
         "Progress",
         dialog | WS_VISIBLE,
         52,
         30,
         164,
         48,
         {
             {500, "static", "Working", 8, 4, 148, 8, SS_CENTER},
             {501, "GAUGE", "", 8, 16, 148, 14, 0},
             {IDCANCEL, "button", "Stop", 58, 36, 48, 8, BS_PUSHBUTTON | WS_TABSTOP},
         }});
    return r;
}

}  // namespace demo
