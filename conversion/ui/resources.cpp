// The data manager's resources: strings, menu, accelerators, dialog templates, cursor and icon.
#include <kvt/conversion/messages.h>
#include <kvt/conversion_ui/data_manager.h>

#include <string>

#include "dialogs.h"
#include "shell.h"

namespace kvt::conversion_ui {

namespace {

// A frame without caption or system menu, so these dialogs are left through their own buttons or
// the keyboard.
constexpr DWORD question = WS_POPUP | WS_DLGFRAME;
constexpr DWORD edit_style = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Not the automatic style: a click does not move the mark by itself, so the dialog procedure has
// to check the chosen button and clear the others.
constexpr DWORD radio_style = BS_RADIOBUTTON | WS_TABSTOP;

// The id -1 is for labels no code addresses; a text that is filled in at run time needs an id of
// its own.
DialogItemTemplate text(std::string t, int x, int y, int cx, int id = -1) {
    return {id, "static", std::move(t), x, y, cx, 8, SS_LEFT};
}
DialogItemTemplate edit(int id, int x, int y, int cx) {
    return {id, "edit", "", x, y, cx, 8, edit_style};
}
DialogItemTemplate button(int id, std::string t, int x, int y, int cx, bool is_default) {
    // WS_GROUP on the default button ends the group before it. In the dialogs with radio buttons
    // this keeps the arrow keys among the choices instead of running on into OK and Cancel.
    return {
        id,
        "button",
        std::move(t),
        x,
        y,
        cx,
        8,
        (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (is_default ? WS_GROUP : 0)};
}

// A position dialog: one row per field, a start and a stop edit (fixed records) or a field
// number edit (delimited) beside each label.
DialogTemplate positions(const char* name, bool delimited, std::vector<std::string> labels) {
    // Nine rows put the last one at y 160 and the buttons at 176, which needs the height 190.
    // Seven rows end at 128 with the buttons at 144, so 158 is enough for them and for the
    // four-row dialog. A list of another length needs its height worked out here.
    const int height = labels.size() == 9 ? 190 : 158;
    std::vector<DialogItemTemplate> items{
        {-1, "static",
         delimited ? "Define Field # for Data" : "Define Start and Stop Positions for Data", 4, 4,
         167, 8, SS_CENTER},
        text("Item", 12, 20, 48),
    };
    if (delimited) {
        items.push_back(text("Field #", 88, 20, 40));
    } else {
        items.push_back(text("Start", 72, 20, 32));
        items.push_back(text("Stop", 120, 20, 32));
    }
    for (std::size_t r = 0; r < labels.size(); ++r) {
        const int y = 32 + 16 * static_cast<int>(r);
        const int row = static_cast<int>(r);
        items.push_back(text(labels[r], 12, y, 56));
        // The ids run without gaps in row order, and last_position_edit has to agree with them.
        // The third row has the edit 103 in a delimited dialog, but 105 for start and 106 for stop
        // with fixed records. Nine fixed rows therefore end at 118, nine delimited ones at 109.
        if (delimited) {
            items.push_back(edit(position_ids::first_edit + row, 88, y, 32));
        } else {
            items.push_back(edit(position_ids::first_edit + 2 * row, 72, y, 32));
            items.push_back(edit(position_ids::first_edit + 2 * row + 1, 120, y, 32));
        }
    }
    // Both buttons are placed from the bottom edge, so they follow the height chosen above.
    items.push_back(button(ok_button_id, "OK", 32, height - 14, 40, true));
    items.push_back(button(cancel_button_id, "Cancel", 100, height - 14, 40, false));
    return {name, "", question, 40, 8, 175, height, std::move(items)};
}

}  // namespace

Resources data_manager_resources() {
    Resources r;
    // The engine's messages keep their own numbers as string ids, which lets show_message load any
    // of them by number. The shell's extra string is stored after the loop and would replace an
    // engine message of the same number.
    for (int n = 1; n <= conversion::message::last; ++n)
        r.strings[static_cast<UINT>(n)] = std::string(conversion::message_text(n));
    r.strings[message_first_names_kept] = "Only the First 100 Files Were Selected";

    // The text after a tab only shows the shortcut. The key itself works through an accelerator,
    // so changing one means changing the other.
    r.menus.push_back(
        {"Orbanex",
         {popup("&File", {item("&Select File to Convert", cmd::select_file),
                          item("&Define Conversion", cmd::define_conversion),
                          item("&Run Conversion", cmd::run_conversion), separator(),
                          item("E&xit\tCtrl+x", cmd::exit)}),
          popup("&Edits and Options", {item("Change &Delimiter Character", cmd::change_delimiter)}),
          popup("&Select", {item("&Select From Existing File", cmd::select_from_existing)}),
          popup("&Help", {item("&Index to Data Manager Help\tF1", cmd::help_index)})}});
    // Ctrl with a letter arrives as a character code 64 below the capital: 'X' is 88, so the entry
    // is 24. It sends the same command as the Exit menu item.
    r.accelerators.push_back({"Test_Accelerator", {{0, 'X' - 64, cmd::exit}}});
    r.cursors = {"HelpCursor"};
    r.icons = {"OrbanexIcon"};

    auto& d = r.dialogs;
    // The prompt starts empty and has an id because each question brings its own text. Yes is the
    // default button, so Enter confirms.
    d.push_back({"YESNO",
                 "",
                 question,
                 40,
                 30,
                 190,
                 86,
                 {{yesno_ids::prompt, "static", "", 12, 12, 166, 24, SS_CENTER},
                  {-1, "button", "", 6, 4, 178, 44, BS_GROUPBOX},
                  button(yesno_ids::yes, "&Yes", 36, 64, 40, true),
                  button(yesno_ids::no, "&No", 114, 64, 40, false)}});
    // WS_GROUP on the first radio button opens the group, and the one on OK closes it. A further
    // kind of file belongs between them, without the style.
    d.push_back(
        {"ASCIITYPE",
         "",
         question,
         60,
         30,
         145,
         69,
         {text("Type of ASCII File", 8, 4, 129),
          {asciitype_ids::delimited, "button", "Delimited File", 24, 20, 100, 8,
           radio_style | WS_GROUP},
          {asciitype_ids::fixed_records, "button", "Fixed Records", 24, 32, 100, 8, radio_style},
          button(ok_button_id, "OK", 16, 52, 48, true),
          button(cancel_button_id, "Cancel", 80, 52, 48, false)}});
    d.push_back(
        {"PERIODTYPE",
         "",
         question,
         60,
         24,
         165,
         103,
         {text("Select The Type Of Period", 8, 4, 149),
          {-1, "button", "", 16, 16, 133, 56, BS_GROUPBOX},
          {periodtype_ids::daily, "button", "Day Data", 32, 28, 100, 8, radio_style | WS_GROUP},
          {periodtype_ids::minute, "button", "Minute Data", 32, 40, 100, 8, radio_style},
          {periodtype_ids::tick, "button", "Tick Data", 32, 52, 100, 8, radio_style},
          button(ok_button_id, "OK", 24, 84, 48, true),
          button(cancel_button_id, "Cancel", 92, 84, 48, false)}});
    // This template and QSTRING use the same two ids for prompt and answer. Here the prompt is
    // blank until the procedure fills it; QSTRING brings a standing text.
    d.push_back({"INITVAL",
                 "",
                 question,
                 60,
                 40,
                 134,
                 45,
                 {text("", 6, 4, 122, question_ids::prompt), edit(question_ids::answer, 6, 16, 122),
                  button(ok_button_id, "&OK", 47, 32, 40, true)}});
    d.push_back(
        {"QSTRING",
         "",
         question,
         60,
         40,
         134,
         45,
         {text("Enter the Text String", 6, 4, 122, question_ids::prompt),
          edit(question_ids::answer, 6, 16, 122), button(ok_button_id, "&OK", 47, 32, 40, true)}});
    // Controls are tabbed through in the order listed, so the start date comes before the stop
    // date and OK last.
    d.push_back(
        {"DATE",
         "",
         question,
         60,
         30,
         120,
         90,
         {text("Start", 8, 8, 40), text("YYMMDD", 8, 16, 40), edit(date_ids::start, 56, 8, 52),
          text("Stop", 8, 32, 40), text("YYMMDD", 8, 40, 40), edit(date_ids::stop, 56, 32, 52),
          button(ok_button_id, "&OK", 40, 68, 40, true)}});

    // The order of the labels fixes the edit ids, so moving or inserting one changes which field
    // each later edit stands for. Each list serves both the fixed and the delimited dialog, which
    // keeps their rows alike.
    const std::vector<std::string> daily{"Date",     "Close",    "High",      "Low ",    "Open",
                                         "Total OI", "Con.  OI", "Total Vol", "Con. Vol"};
    const std::vector<std::string> minute{"Date", "Time", "Close",  "High",
                                          "Low ", "Open", "Con Vol"};
    const std::vector<std::string> tick{"Date", "Time", "Close", "Inc. Vol"};
    d.push_back(positions("DAILYDATA", false, daily));
    d.push_back(positions("MINDATA", false, minute));
    d.push_back(positions("TICKDATA", false, tick));
    d.push_back(positions("DDAILYDATA", true, daily));
    d.push_back(positions("DMINDATA", true, minute));
    d.push_back(positions("DTICKDATA", true, tick));

    // The buttons use IDOK and IDCANCEL because OPENDLG tests for these. LBS_NOTIFY brings it the
    // selection and double-click messages, and LBS_MULTIPLESEL allows several files in one go.
    // SS_NOPREFIX shows an ampersand in a directory name as it is instead of underlining the next
    // letter.
    d.push_back(
        {"Open",
         "Open ",
         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         20,
         8,
         148,
         112,
         {{open_ids::prompt, "static", "File &Name:", 6, 4, 136, 8, SS_LEFT},
          {open_ids::name, "edit", "", 6, 14, 136, 8, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
          {open_ids::files_in, "static", "&Files in", 6, 28, 32, 8, SS_LEFT},
          {open_ids::directory, "static", "", 44, 28, 98, 8, SS_LEFT | SS_NOPREFIX},
          {open_ids::list, "listbox", "", 6, 40, 84, 64,
           LBS_SORT | LBS_NOTIFY | LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
          {IDOK, "button", "&Select", 98, 40, 44, 8, BS_DEFPUSHBUTTON | WS_TABSTOP},
          {IDCANCEL, "button", "Cancel", 98, 56, 44, 8, BS_PUSHBUTTON | WS_TABSTOP}}});
    return r;
}

}  // namespace kvt::conversion_ui
