#include "disks/disk_copy.h"

#include "disks/disk_set.h"

#include <kvt/kernel.h>

#include <algorithm>

namespace kvt::installer {

namespace {

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// The directory of a row exists and is current afterwards, or the disk can't be copied.
bool enter_or_make(const std::string& dir) {
    if (DOSCHDIR(dir.c_str()) == 0) return true;
    DOSMKDIR(dir.c_str());
    return DOSCHDIR(dir.c_str()) == 0;
}

void remove_file(const std::string& path) {
    OFSTRUCT of;
    OpenFile(path.c_str(), &of, OF_DELETE);
}

// The result of copying one listed file.
enum class Copied { yes, failed, no_memory };

// Copies the open source `from` (named `from_path`) to `to_path`, replacing what stood there.
// A copy that fails halfway leaves nothing behind.
Copied copy_one(HFILE from, const std::string& from_path, const std::string& to_path, DiskUi& ui) {
    // Whatever stands under the name goes first, so that the copy never writes through a link
    // into some other file. Deleting a name that is not there does no harm.
    remove_file(to_path);
    OFSTRUCT of;
    HFILE to = OpenFile(to_path.c_str(), &of, OF_CREATE | OF_WRITE);
    ui.set_text(file_line, copying_file_text(from_path));
    if (to == HFILE_ERROR)
        return Copied::failed;  // a read-only or missing directory, a name in use
    FileCopyResult result = file_copy(from, to, ui);
    bool closed = _lclose(to) == 0;  // a full disk may only show when the data is flushed
    if (result == FileCopyResult::copied && closed) return Copied::yes;
    remove_file(to_path);
    return result == FileCopyResult::no_memory ? Copied::no_memory : Copied::failed;
}

}  // namespace

std::string copying_disk_text(int disk) {
    return "Copying Disk Number #" + std::to_string(disk);
}

std::string copying_file_text(std::string_view source_path) {
    // The blanks wipe out the tail of a longer line shown before.
    return "Copying " + std::string(source_path) + std::string(16, ' ');
}

std::string copy_error_text(std::string_view source_path) {
    return "Error Copying File... " + std::string(source_path);
}

bool list_name_is_safe(const ListName& name) {
    std::string_view text = name.text;
    if (name.overlong || text.empty()) return false;
    if (is_separator(text.front())) return false;                // from the root of a drive
    if (text.find(':') != std::string_view::npos) return false;  // names a drive
    while (!text.empty()) {
        std::size_t end = 0;
        while (end < text.size() && !is_separator(text[end])) ++end;
        std::string_view part = text.substr(0, end);
        // DOS drops the trailing blanks of a name, so ".. " climbs as ".." does.
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (part == "..") return false;
        text.remove_prefix(end < text.size() ? end + 1 : end);
    }
    return true;
}

FileCopyResult file_copy(HFILE file1, HFILE file2, DiskUi& ui) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, copy_buffer_size);
    if (!block) {
        ui.show_message(no_memory_text);
        return FileCopyResult::no_memory;
    }
    auto* buffer = static_cast<char*>(GlobalLock(block));
    FileCopyResult result = buffer ? FileCopyResult::copied : FileCopyResult::no_memory;
    if (!buffer) ui.show_message(no_memory_text);
    while (buffer) {
        UINT got = _lread(file1, buffer, copy_buffer_size);
        if (got == static_cast<UINT>(HFILE_ERROR)) {
            result =
                FileCopyResult::read_failed;  // a damaged disk: what came so far is not the file
            break;
        }
        if (got > 0 && _lwrite(file2, buffer, got) != got) {
            result = FileCopyResult::write_failed;
            break;
        }
        // _lread fills the buffer unless the file ends first, so a short read was the last.
        if (got < copy_buffer_size) break;
    }
    if (buffer) GlobalUnlock(block);
    GlobalFree(block);
    return result;
}

int copy_disk(std::string_view source, int disk, int rows, unsigned range, bool keep_ini,
              const DirectoryTable& dirs, DiskUi& ui) {
    ui.set_text(disk_line, copying_disk_text(disk));
    ui.set_bar_range(range);
    ui.set_bar_pos(0);
    ui.begin_wait();

    rows = std::clamp(rows, 0, directory_rows);
    for (int row = 0; row < rows; ++row) {
        const std::string& dir = dirs[static_cast<std::size_t>(row)];
        if (!enter_or_make(dir)) {
            ui.end_wait();
            return -1;
        }
        OFSTRUCT of;
        HFILE list = OpenFile(file_path(source, list_file_name(row, disk)).c_str(), &of, OF_READ);
        if (list == HFILE_ERROR) continue;  // nothing on this disk for the row

        ListNameReader names = read_list_names(list);
        while (auto name = names.next()) {
            std::string from_path = file_path(source, name->text);
            if (keep_ini && iequal(name->text, kvt_ini)) continue;
            HFILE from = HFILE_ERROR;
            // A name that would reach outside the row's directory is not copied at all.
            if (list_name_is_safe(*name)) from = OpenFile(from_path.c_str(), &of, OF_READ);
            if (from == HFILE_ERROR) {
                ui.set_text(file_line, copy_error_text(from_path));
                continue;
            }
            Copied copied = copy_one(from, from_path, file_path(dir, name->text), ui);
            _lclose(from);
            if (copied == Copied::failed) {
                ui.set_text(file_line, copy_error_text(from_path));
                continue;
            }
            ui.delta_pos(1);
            if (copied == Copied::no_memory) {
                _lclose(list);
                ui.end_wait();
                return 0;
            }
        }
        _lclose(list);
    }

    ui.end_wait();
    ui.set_bar_range(range);
    ui.set_bar_pos(0);
    return 1;
}

}  // namespace kvt::installer
