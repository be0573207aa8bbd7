#include <kvt/installer_disks/disk_copy.h>

#include <kvt/installer_disks/disk_set.h>

#include <kvt/ascii.h>
#include <kvt/kernel.h>
#include <kvt/staged_file.h>

#include <algorithm>

namespace kvt::installer {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// The directory of a row exists and is current afterwards, or the disk can't be copied. A row
// that names no directory, or only a drive's root, is one that can't be made: its files would
// land among whatever the drive holds.
bool enter_or_make(const std::string& dir) {
    const auto full = full_dos_path(dir);
    if (dir.find_first_not_of(' ') == std::string::npos || !full || full->components.empty())
        return false;
    if (DOSCHDIR(dir.c_str()) == 0) return true;
    DOSMKDIR(dir.c_str());
    return DOSCHDIR(dir.c_str()) == 0;
}

// The result of copying one listed file.
enum class Copied { yes, failed, no_memory };

// Copies the open source `from` (named `from_path`) to `to_path` with the permission bits
// `permissions`. The copy takes the place of what stood there only when it is whole.
Copied copy_one(HFILE from, const std::string& from_path, const std::string& to_path,
                unsigned permissions, DiskUi& ui) {
    // A private file (KVT.INI) that the user keeps elsewhere by a link stays a link.
    StagedFile to(to_path, permissions,
                  permissions == 0600 ? StagedFile::LinkAtName::write_through
                                      : StagedFile::LinkAtName::replace);
    ui.set_text(file_line, copying_file_text(from_path));
    if (!to.is_open())
        return Copied::failed;  // a read-only or missing directory, a name held by a directory
    const FileCopyResult result = file_copy(from, to.handle(), ui);
    if (result == FileCopyResult::copied) return to.commit() ? Copied::yes : Copied::failed;
    to.discard();  // the temporary goes; the old file stays
    return result == FileCopyResult::no_memory ? Copied::no_memory : Copied::failed;
}

bool has_extension(std::string_view name, std::string_view extension) {
    return name.size() > extension.size() &&
           ascii::iequal(name.substr(name.size() - extension.size()), extension);
}

// Tells the user which files of the disk could not be copied, if any.
void report_failures(int disk, const std::vector<std::string>& failed, DiskUi& ui) {
    if (!failed.empty()) ui.show_message(disk_failures_text(disk, failed));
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

std::string directory_error_text(int row, std::string_view dir) {
    if (dir.find_first_not_of(' ') == std::string_view::npos)
        return "Cannot Create Directory - None Given for " +
               std::string(dinfoArray.at(static_cast<std::size_t>(row)));
    return "Cannot Create Directory " + std::string(dir);
}

std::string failed_files_text(std::string_view what, const std::vector<std::string>& failed) {
    std::string text(what);
    text += ' ' + std::to_string(failed.size()) + (failed.size() == 1 ? " File" : " Files");
    text += " Could Not Be Copied:";
    for (std::size_t i = 0; i < failed.size(); ++i) {
        const std::size_t left = failed.size() - i - 1;
        // Room is kept for the "and N more" that would follow this name.
        const std::string more = left ? " and " + std::to_string(left) + " more" : "";
        const std::string name = (i ? ", " : " ") + failed[i];
        if (text.size() + name.size() + more.size() > message_limit) {
            text += " and " + std::to_string(failed.size() - i) + " more";
            break;
        }
        text += name;
    }
    return text;
}

std::string disk_failures_text(int disk, const std::vector<std::string>& failed) {
    return failed_files_text("Disk " + std::to_string(disk) + ":", failed);
}

unsigned copy_permissions(std::string_view name) {
    if (ascii::iequal(name, kvt_ini) || has_extension(name, "\\KVT.INI")) return 0600;
    for (const char* program : {".EXE", ".COM", ".BAT"})
        if (has_extension(name, program)) return 0755;
    return 0644;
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
    // The host moves the bytes itself where it can; what it leaves is copied through the buffer
    // (which then finds the end at once when the host got there).
    long moved = 0;
    while (buffer && (moved = copy_file_bytes(file1, file2, kernel_copy_step)) > 0) {
    }
    if (moved < 0) result = FileCopyResult::failed;
    while (buffer && result == FileCopyResult::copied) {
        UINT got = _lread(file1, buffer, copy_buffer_size);
        if (got == static_cast<UINT>(HFILE_ERROR) ||
            (got > 0 && _lwrite(file2, buffer, got) != got)) {
            result = FileCopyResult::failed;  // a damaged disk or a full one: not the file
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
    CopyReport report;
    return copy_disk(source, disk, rows, range, keep_ini, dirs, ui, report);
}

int copy_disk(std::string_view source, int disk, int rows, unsigned range, bool keep_ini,
              const DirectoryTable& dirs, DiskUi& ui, CopyReport& report) {
    std::vector<std::string> failed;  // on this disk
    auto finish = [&](int result) {
        ui.end_wait();
        report_failures(disk, failed, ui);
        report.failed.insert(report.failed.end(), failed.begin(), failed.end());
        return result;
    };
    ui.set_text(disk_line, copying_disk_text(disk));
    ui.set_bar_range(range);
    ui.set_bar_pos(0);
    ui.begin_wait();

    rows = std::clamp(rows, 0, directory_rows);
    for (int row = 0; row < rows; ++row) {
        const std::string& dir = dirs[static_cast<std::size_t>(row)];
        if (!enter_or_make(dir)) {
            const int result = finish(-1);
            ui.show_message(directory_error_text(row, dir));
            return result;
        }
        remove_stale_staged_files(dir);  // what a killed copy left here
        OFSTRUCT of;
        HFILE list = OpenFile(file_path(source, list_file_name(row, disk)).c_str(), &of, OF_READ);
        if (list == HFILE_ERROR) continue;  // nothing on this disk for the row

        ListNameReader names = read_list_names(list);
        while (auto name = names.next()) {
            std::string from_path = file_path(source, name->text);
            if (keep_ini && ascii::iequal(name->text, kvt_ini)) continue;
            HFILE from = HFILE_ERROR;
            // A name that would reach outside the row's directory is not copied at all, nor
            // one that is (or passes through) a link, which could lead anywhere.
            if (list_name_is_safe(*name))
                from = OpenFile(from_path.c_str(), &of, OF_READ | OF_NO_LINKS);
            if (from == HFILE_ERROR) {
                ui.set_text(file_line, copy_error_text(from_path));
                failed.push_back(from_path);
                continue;
            }
            Copied copied = copy_one(from, from_path, file_path(dir, name->text),
                                     copy_permissions(name->text), ui);
            _lclose(from);
            if (copied == Copied::failed) {
                ui.set_text(file_line, copy_error_text(from_path));
                failed.push_back(from_path);
                continue;
            }
            ui.delta_pos(1);
            if (copied == Copied::no_memory) {
                _lclose(list);
                return finish(0);
            }
        }
        _lclose(list);
    }

    finish(1);
    ui.set_bar_range(range);
    ui.set_bar_pos(0);
    return 1;
}

}  // namespace kvt::installer
