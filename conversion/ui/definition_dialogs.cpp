#include <cstring>

#include "dialogs.h"
#include "shell.h"

namespace kvt::conversion_ui {

using conversion::AsciiFileType;
using conversion::PeriodKind;

namespace {
constexpr int ok_button = 198;
constexpr int cancel_button = 199;
constexpr int first_edit = 101;
}  // namespace

int last_position_edit() {
    const auto& d = shell().definition;
    const int fields = d.period_kind == PeriodKind::minute ? 7 : d.period_kind == PeriodKind::tick ? 4 : 9;
    const int per_field = d.ascii_file_type == AsciiFileType::delimited ? 1 : 2;
    return first_edit + fields * per_field - 1;
}

BOOL YESNODLG(HWND d, UINT msg, WPARAM w, LPARAM) {
    if (dialog_help_message(d, msg)) return TRUE;
    if (msg == WM_INITDIALOG) {
        SetDlgItemText(d, 100, shell().text);
        register_dialog(d);
        return TRUE;
    }
    if (msg == WM_COMMAND && (w == 101 || w == 102)) {
        shell().answer_yes = w == 101;
        EndDialog(d, 1);
        return TRUE;
    }
    return FALSE;
}

BOOL ASCIITYPE(HWND d, UINT msg, WPARAM w, LPARAM) {
    if (dialog_help_message(d, msg)) return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            CheckRadioButton(d, 101, 102, 101);
            SetFocus(GetDlgItem(d, 101));
            register_dialog(d);
            return FALSE;
        case WM_COMMAND:
            switch (w) {
                case 101:
                case 102: CheckRadioButton(d, 101, 102, static_cast<int>(w)); return TRUE;
                case ok_button:
                    shell().definition.ascii_file_type = IsDlgButtonChecked(d, 101)
                                                             ? AsciiFileType::delimited
                                                             : AsciiFileType::fixed_records;
                    EndDialog(d, 1);
                    return TRUE;
                case cancel_button: EndDialog(d, 0); return TRUE;
            }
    }
    return FALSE;
}

BOOL PERIODTYPE(HWND d, UINT msg, WPARAM w, LPARAM) {
    if (dialog_help_message(d, msg)) return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            CheckRadioButton(d, 101, 103, 101);
            SetFocus(GetDlgItem(d, 101));
            register_dialog(d);
            return FALSE;
        case WM_COMMAND:
            switch (w) {
                case 101:
                case 102:
                case 103: CheckRadioButton(d, 101, 103, static_cast<int>(w)); return TRUE;
                case ok_button: {
                    auto& kind = shell().definition.period_kind;
                    if (IsDlgButtonChecked(d, 101)) kind = PeriodKind::daily;
                    if (IsDlgButtonChecked(d, 102)) kind = PeriodKind::minute;
                    if (IsDlgButtonChecked(d, 103)) kind = PeriodKind::tick;
                    EndDialog(d, 1);
                    return TRUE;
                }
                case cancel_button: EndDialog(d, 0); return TRUE;
            }
    }
    return FALSE;
}

BOOL INITVALS(HWND d, UINT msg, WPARAM w, LPARAM) {
    if (dialog_help_message(d, msg)) return TRUE;
    if (msg == WM_INITDIALOG) {
        SetDlgItemText(d, 100, shell().text);
        SetDlgItemText(d, 101, "");
        SetFocus(GetDlgItem(d, 101));
        register_dialog(d);
        return FALSE;
    }
    if (msg == WM_COMMAND && w == ok_button) {
        shell().answer_value = static_cast<std::uint16_t>(GetDlgItemInt(d, 101, nullptr, FALSE));
        EndDialog(d, 1);
        return TRUE;
    }
    return FALSE;
}

BOOL INITSTR(HWND d, UINT msg, WPARAM w, LPARAM) {
    if (dialog_help_message(d, msg)) return TRUE;
    if (msg == WM_INITDIALOG) {
        SetDlgItemText(d, 100, shell().text);
        SetFocus(GetDlgItem(d, 101));
        register_dialog(d);
        return FALSE;
    }
    if (msg == WM_COMMAND && w == ok_button) {
        GetDlgItemText(d, 101, shell().text, max_answer + 1);
        EndDialog(d, 1);
        return TRUE;
    }
    return FALSE;
}

BOOL DATE(HWND d, UINT msg, WPARAM w, LPARAM) {
    if (dialog_help_message(d, msg)) return TRUE;
    if (msg == WM_INITDIALOG) {
        shell().start_text.clear();
        shell().stop_text.clear();
        SetDlgItemText(d, 101, "");
        SetDlgItemText(d, 102, "");
        SetFocus(GetDlgItem(d, 101));
        register_dialog(d);
        return FALSE;
    }
    if (msg == WM_COMMAND && w == ok_button) {
        char start[max_date_text + 1], stop[max_date_text + 1];
        GetDlgItemText(d, 101, start, sizeof start);
        GetDlgItemText(d, 102, stop, sizeof stop);
        shell().start_text = start;
        shell().stop_text = stop;
        EndDialog(d, 1);
        return TRUE;
    }
    return FALSE;
}

BOOL POSITIONDATA(HWND d, UINT msg, WPARAM w, LPARAM) {
    if (dialog_help_message(d, msg)) return TRUE;
    const int last = last_position_edit();
    switch (msg) {
        case WM_INITDIALOG:
            // Always from zeros: the dialog never shows an earlier definition's positions.
            for (int id = first_edit; id <= last; ++id) SetDlgItemText(d, id, "0");
            SetFocus(GetDlgItem(d, first_edit));
            register_dialog(d);
            return FALSE;
        case WM_COMMAND:
            if (w == ok_button) {
                auto& positions = shell().definition.positions;
                for (int id = first_edit; id <= last; ++id)
                    positions[static_cast<std::size_t>(id - first_edit)] =
                        static_cast<std::uint16_t>(GetDlgItemInt(d, id, nullptr, FALSE));
                EndDialog(d, 1);
                return TRUE;
            }
            if (w == cancel_button) {
                EndDialog(d, 0);
                return TRUE;
            }
    }
    return FALSE;
}

}  // namespace kvt::conversion_ui
