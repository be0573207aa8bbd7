/*
 * Dialog procedures that carry the user's answers into the shared shell state, chiefly into the
 * conversion definition. Each offers a message to dialog_help_message first, sets up its controls
 * on WM_INITDIALOG, and stores the answer when a button is pressed, so the caller reads the result
 * from shell() once the dialog has closed. Prompts travel the other way through shell().text,
 * which must be filled before the dialog opens. WM_INITDIALOG returns FALSE where the procedure
 * has set the focus itself.
 */
#include <cstring>

#include "dialogs.h"
#include "shell.h"

namespace kvt::conversion_ui {

using conversion::AsciiFileType;
using conversion::PeriodKind;

// Edits have consecutive ids from first_edit, one for a delimited field and two for a fixed one.
// Fixed minute data needs 7 x 2 = 14 edits, so the last is first_edit + 13; delimited tick data
// ends at first_edit + 3. File type and period must be settled before this is called.
int last_position_edit() {
    const auto& d = shell().definition;
    const int fields = d.period_kind == PeriodKind::minute ? 7
                       : d.period_kind == PeriodKind::tick ? 4
                                                           : 9;
    const int per_field = d.ascii_file_type == AsciiFileType::delimited ? 1 : 2;
    return position_ids::first_edit + fields * per_field - 1;
}

BOOL YESNODLG(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace yesno_ids;
    if (dialog_help_message(d, msg)) return TRUE;
    if (msg == WM_INITDIALOG) {
        SetDlgItemText(d, prompt, shell().text);
        register_dialog(d);
        // TRUE lets Windows place the initial focus, as none was set here.
        return TRUE;
    }
    if (msg == WM_COMMAND && (w == yes || w == no)) {
        // Both buttons end the dialog with 1, so the caller must look at answer_yes and not at the
        // dialog's result to tell them apart.
        shell().answer_yes = w == yes;
        EndDialog(d, 1);
        return TRUE;
    }
    return FALSE;
}

BOOL ASCIITYPE(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace asciitype_ids;
    if (dialog_help_message(d, msg)) return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            // Opens on delimited whatever the definition holds; an earlier choice is not shown.
            CheckRadioButton(d, delimited, fixed_records, delimited);
            SetFocus(GetDlgItem(d, delimited));
            register_dialog(d);
            return FALSE;
        case WM_COMMAND:
            // A click only moves the mark; the definition is not touched until the dialog is
            // answered.
            if (w == delimited || w == fixed_records) {
                CheckRadioButton(d, delimited, fixed_records, static_cast<int>(w));
                return TRUE;
            }
            // The button is read inside the callback because the controls can be queried only
            // while the dialog exists.
            if (answer_ok_or_cancel(d, w, [&] {
                    shell().definition.ascii_file_type = IsDlgButtonChecked(d, delimited)
                                                             ? AsciiFileType::delimited
                                                             : AsciiFileType::fixed_records;
                }))
                return TRUE;
    }
    return FALSE;
}

BOOL PERIODTYPE(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace periodtype_ids;
    if (dialog_help_message(d, msg)) return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            CheckRadioButton(d, daily, tick, daily);
            SetFocus(GetDlgItem(d, daily));
            register_dialog(d);
            return FALSE;
        case WM_COMMAND:
            // The range test and CheckRadioButton both rely on the id of minute lying between
            // those of daily and tick.
            if (w >= daily && w <= tick) {
                CheckRadioButton(d, daily, tick, static_cast<int>(w));
                return TRUE;
            }
            if (answer_ok_or_cancel(d, w, [&] {
                    auto& kind = shell().definition.period_kind;
                    // CheckRadioButton leaves one button of the group marked, so one of these
                    // three tests assigns the kind.
                    if (IsDlgButtonChecked(d, daily)) kind = PeriodKind::daily;
                    if (IsDlgButtonChecked(d, minute)) kind = PeriodKind::minute;
                    if (IsDlgButtonChecked(d, tick)) kind = PeriodKind::tick;
                }))
                return TRUE;
    }
    return FALSE;
}

BOOL INITVALS(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace question_ids;
    if (dialog_help_message(d, msg)) return TRUE;
    if (msg == WM_INITDIALOG) {
        SetDlgItemText(d, prompt, shell().text);
        SetDlgItemText(d, answer, "");
        SetFocus(GetDlgItem(d, answer));
        register_dialog(d);
        return FALSE;
    }
    if (msg == WM_COMMAND && answer_ok_or_cancel(
                                 d, w,
                                 [&] {
                                     // Without a success flag, an empty or non-numeric answer
                                     // reads as 0. The cast keeps the low 16 bits, so 65535 is the
                                     // largest value stored unchanged.
                                     shell().answer_value = static_cast<std::uint16_t>(
                                         GetDlgItemInt(d, answer, nullptr, FALSE));
                                 },
                                 ok_button_only))
        return TRUE;
    return FALSE;
}

// The shared text buffer carries the prompt in and the answer out. The limit max_answer + 1
// includes the closing NUL, so up to max_answer characters come back.
BOOL INITSTR(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace question_ids;
    if (dialog_help_message(d, msg)) return TRUE;
    if (msg == WM_INITDIALOG) {
        SetDlgItemText(d, prompt, shell().text);
        SetFocus(GetDlgItem(d, answer));
        register_dialog(d);
        return FALSE;
    }
    if (msg == WM_COMMAND &&
        answer_ok_or_cancel(
            d, w, [&] { GetDlgItemText(d, answer, shell().text, max_answer + 1); }, ok_button_only))
        return TRUE;
    return FALSE;
}

BOOL DATE(HWND d, UINT msg, WPARAM w, LPARAM) {
    using namespace date_ids;
    if (dialog_help_message(d, msg)) return TRUE;
    if (msg == WM_INITDIALOG) {
        // Cleared on opening, so that dates from an earlier use cannot pass for new answers.
        shell().start_text.clear();
        shell().stop_text.clear();
        SetDlgItemText(d, start, "");
        SetDlgItemText(d, stop, "");
        SetFocus(GetDlgItem(d, start));
        register_dialog(d);
        return FALSE;
    }
    if (msg == WM_COMMAND && answer_ok_or_cancel(
                                 d, w,
                                 [&] {
                                     // GetDlgItemText needs plain character arrays, so the dates
                                     // pass through local buffers on their way to the shell's
                                     // strings. The extra byte is for the NUL; longer entries are
                                     // cut to max_date_text.
                                     char start_text[max_date_text + 1],
                                         stop_text[max_date_text + 1];
                                     GetDlgItemText(d, start, start_text, sizeof start_text);
                                     GetDlgItemText(d, stop, stop_text, sizeof stop_text);
                                     shell().start_text = start_text;
                                     shell().stop_text = stop_text;
                                 },
                                 ok_button_only))
        return TRUE;
    return FALSE;
}

BOOL POSITIONDATA(HWND d, UINT msg, WPARAM w, LPARAM) {
    using position_ids::first_edit;
    if (dialog_help_message(d, msg)) return TRUE;
    // Worked out again for each message from the definition, so file type and period must not
    // change while this dialog is open.
    const int last = last_position_edit();
    switch (msg) {
        case WM_INITDIALOG:
            // Always from zeros: the dialog never shows an earlier definition's positions.
            for (int id = first_edit; id <= last; ++id) SetDlgItemText(d, id, "0");
            SetFocus(GetDlgItem(d, first_edit));
            register_dialog(d);
            return FALSE;
        case WM_COMMAND:
            if (answer_ok_or_cancel(d, w, [&] {
                    // Positions follow the order of the ids: first_edit fills entry 0. With fixed
                    // records each field takes two neighbouring entries, so first_edit + 3 fills
                    // entry 3, the second value of the second field. Entries beyond the last edit
                    // are not written.
                    auto& positions = shell().definition.positions;
                    for (int id = first_edit; id <= last; ++id)
                        positions[static_cast<std::size_t>(id - first_edit)] =
                            static_cast<std::uint16_t>(GetDlgItemInt(d, id, nullptr, FALSE));
                }))
                return TRUE;
    }
    return FALSE;
}

}  // namespace kvt::conversion_ui
