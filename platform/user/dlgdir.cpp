// Directory listings in list boxes: DlgDirList and DlgDirSelect.
#include "state.h"

#include <kvt/kernel.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kvt::user {

namespace {

// Fills a dialog's list box with the files, folders and drives of a directory, and turns the
// selected row back into text for the caller. The listing call splits its path into directory and
// pattern, changes the current DOS directory, then adds the groups that the type flags ask for.
// The brackets it puts around folder and drive rows are what the select call reads to tell the
// kinds of row apart, so the two formats have to change together.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool has_wildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

}  // namespace kvt::user

namespace kvt {

using namespace user;

int DlgDirList(HWND dialog, char* path, int list_id, int static_id, UINT type) {
    std::string wanted = path && *path ? path : "*.*";
    // Cutting after the last separator leaves it in dir: "c:\docs\*.txt" gives "c:\docs\" and
    // "*.txt", while "a:*.c" gives "a:" and "*.c".
    auto sep = wanted.find_last_of("\\:");
    std::string dir = sep == std::string::npos ? "" : wanted.substr(0, sep + 1);
    std::string pattern = sep == std::string::npos ? wanted : wanted.substr(sep + 1);
    // A directory named alone lists everything in it.
    if (!pattern.empty() && !has_wildcard(pattern) && list_directory(dir + pattern, "*.*")) {
        dir += pattern + "\\";
        pattern = "*.*";
    }
    if (pattern.empty()) pattern = "*.*";
    auto full = full_dos_path(dir.empty() ? "." : dir);
    if (!full) return FALSE;
    std::string where = full->text();
    auto entries = list_directory(where, "*.*");
    if (!entries) return FALSE;
    // Comes after the listing, so a directory that can't be read leaves the current directory and
    // the list box untouched.
    if (DOSCHDIR(where.c_str()) != 0) return FALSE;

    if (HWND list = GetDlgItem(dialog, list_id)) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        auto add = [list](const std::string& text) {
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        };
        if (!(type & DDL_EXCLUSIVE))
            for (auto& e : *entries)
                if (!e.is_directory && dos_wildcard_match(pattern, e.name)) add(lower(e.name));
        // The pattern filters files only; folders are listed whatever it says.
        if (type & DDL_DIRECTORY) {
            // A path with no components is a root, which has no parent to offer.
            if (!full->components.empty()) add("[..]");
            for (auto& e : *entries)
                if (e.is_directory) add("[" + lower(e.name) + "]");
        }
        if (type & DDL_DRIVES)
            for (int d : existing_drives())
                add(std::string("[-") + static_cast<char>('a' + d) + "-]");
    }
    if (static_id) SetDlgItemText(dialog, static_id, lower(where).c_str());
    if (path) std::memcpy(path, pattern.c_str(), pattern.size() + 1);  // never longer than path
    return TRUE;
}

BOOL DlgDirSelect(HWND dialog, char* buffer, int list_id) {
    return DlgDirSelectEx(dialog, buffer, 128, list_id);
}

BOOL DlgDirSelectEx(HWND dialog, char* buffer, int size, int list_id) {
    if (!buffer || size <= 0) return FALSE;
    buffer[0] = 0;
    HWND list = GetDlgItem(dialog, list_id);
    LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (!list || index == LB_ERR) return FALSE;
    std::string text = list_box_text(list, static_cast<int>(index));
    std::string out = text;
    BOOL directory = FALSE;
    // Has to be tested before the folder form, which "[-c-]" would fit too. "[-c-]" becomes "c:"
    // and "[docs]" becomes "docs\".
    if (text.size() == 5 && text.starts_with("[-") && text.ends_with("-]")) {
        out = std::string(1, text[2]) + ":";
        directory = TRUE;
    } else if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        out = text.substr(1, text.size() - 2) + "\\";
        directory = TRUE;
    }
    // Text that doesn't fit is cut, keeping one byte for the terminator: with a size of 4, "docs\"
    // comes back as "doc".
    auto n = std::min<std::size_t>(out.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, out.data(), n);
    buffer[n] = 0;
    return directory;
}

}  // namespace kvt
