// The file selection dialog: a directory listing with navigation into subdirectories and
// drives, a name field that also takes a wildcard pattern, and multiple selection.
#include <kvt/conversion_ui/file_names.h>
#include <kvt/kernel.h>
#include <kvt/wsprintf.h>

#include <cstring>
#include <vector>

#include "dialogs.h"
#include "shell.h"

namespace kvt::conversion_ui {

namespace {

constexpr int prompt_id = open_ids::prompt, name_id = open_ids::name,
              directory_id = open_ids::directory, list_id = open_ids::list;

// Fills the list from `where` (a directory text, or a picked "sub\" or "x:" entry) and the file
// pattern; the listing makes its directory current.
void list_files(HWND d, const std::string& where) {
    auto& open = shell().open;
    std::string spec = where + open.pattern;
    // DlgDirList writes into the path it is given, so it works on a local copy, cut to 127
    // characters if longer. The name field is then set from the stored pattern, not from this
    // buffer.
    char path[128];
    std::snprintf(path, sizeof path, "%s", spec.c_str());
    DlgDirList(d, path, list_id, directory_id, DDL_DIRECTORY | DDL_DRIVES);
    SetDlgItemText(d, name_id, open.pattern.c_str());
}

void select_all_of_name(HWND d) {
    SendDlgItemMessage(d, name_id, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

std::vector<std::string> selected_items(HWND d) {
    std::vector<std::string> items;
    HWND list = GetDlgItem(d, list_id);
    // On failure LB_GETCOUNT gives -1, and the loop then leaves the result empty.
    int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            items.push_back(list_box_text(list, i));
    return items;
}

void write_slot(std::size_t slot, const std::string& name) {
    auto bytes = shell().name_block.bytes();
    char* at = bytes.data() + slot * name_slot_size;
    // Clearing the whole slot removes the tail of a longer earlier name and supplies the closing
    // NUL. Slot 2, for example, covers bytes 60 to 89.
    std::memset(at, 0, name_slot_size);
    name.copy(at, std::min(name.size(), max_name_text));
}

void accept(HWND d) {
    auto& s = shell();
    auto& open = s.open;
    char typed[max_name_text + 1];
    GetDlgItemText(d, name_id, typed, sizeof typed);

    // A wildcard text changes what is listed and leaves the dialog open. With no directory part,
    // the stored directory is listed again; an extension without wildcards becomes the default for
    // names accepted later.
    if (has_wildcard(typed)) {
        PatternEntry entry = split_pattern_entry(typed);
        open.pattern = entry.pattern;
        if (!entry.directory.empty()) open.directory = entry.directory;
        if (entry.default_extension) open.default_extension = *entry.default_extension;
        list_files(d, open.directory);
        return;
    }

    // Without a name block there is room for one name only, so the list's selections are ignored
    // and the typed text counts.
    AcceptedNames accepted = s.name_block.held()
                                 ? accept_names(typed, selected_items(d), open.default_extension)
                                 : AcceptedNames{{accepted_name(typed, open.default_extension)}, 0};
    // Both branches yield at least one name, so back() is valid even when nothing was typed.
    if (accepted.names.back().empty()) {
        MessageBox(d, "No filename specified.", nullptr, MB_OK | MB_ICONHAND);
        return;
    }
    // Names of another directory than the one the run looks in will carry their directory
    // along (see choose_files); refuse here what could not be opened so.
    open.listed = current_directory();
    // Every name is checked before any slot is written, so a refusal leaves the name block as it
    // was and the dialog open. The qualified form is only tested here; the slots receive the bare
    // names.
    for (const auto& name : accepted.names) {
        if (!qualify_name(name, open.listed, open.started_in).fits) {
            MessageBox(d, "Path and file name too long.", nullptr, MB_OK | MB_ICONHAND);
            return;
        }
    }
    if (s.name_block.held())
        for (std::size_t i = 0; i < accepted.names.size(); ++i) write_slot(i, accepted.names[i]);
    if (accepted.dropped > 0) show_message(message_first_names_kept);
    // Stored as an index: three accepted names leave 2, a single one leaves 0.
    open.selection_count = static_cast<int>(accepted.names.size()) - 1;
    // The result 1 is what select_files takes as confirmed; Cancel ends with 0.
    EndDialog(d, 1);
}

}  // namespace

BOOL OPENDLG(HWND d, UINT msg, WPARAM w, LPARAM l) {
    if (dialog_help_message(d, msg)) return TRUE;
    auto& s = shell();
    auto& open = s.open;
    switch (msg) {
        case WM_INITDIALOG: {
            register_dialog(d);
            list_files(d, open.directory);
            // Read only after the listing, which has made its directory current; read earlier, it
            // would name the directory from before the dialog.
            open.started_in = current_directory();
            char prompt[64];
            if (!s.name_block.held())
                wsprintf(prompt, "Open File &Name:");
            else if (open.selection_count >= 100)
                wsprintf(prompt, "Select all Batch Files Desired:");
            else
                wsprintf(prompt, "Select %d File &Name(s):", open.selection_count + 1);
            SetDlgItemText(d, prompt_id, prompt);
            SetDlgItemText(d, name_id, open.pattern.c_str());
            select_all_of_name(d);
            SetFocus(GetDlgItem(d, name_id));
            // FALSE tells the dialog manager that the focus has been set; TRUE would let it move
            // the focus to its own choice.
            return FALSE;
        }
        case WM_COMMAND:
            if (w == list_id) {
                WORD code = HIWORD(l);
                if (code == LBN_SELCHANGE) {
                    char picked[128];
                    // Nonzero means a directory or drive was picked, which is listed at once
                    // relative to the current directory. A plain file name goes into the name
                    // field instead.
                    if (DlgDirSelect(d, picked, list_id)) {
                        list_files(d, picked);
                    } else {
                        SetDlgItemText(d, name_id, picked);
                        select_all_of_name(d);
                    }
                } else if (code == LBN_DBLCLK) {
                    accept(d);
                }
                return TRUE;
            }
            if (w == IDOK) {
                accept(d);
                return TRUE;
            }
            if (w == IDCANCEL) {
                EndDialog(d, 0);
                return TRUE;
            }
    }
    return FALSE;
}

}  // namespace kvt::conversion_ui
