#include <kvt/installer_disks/disk_set.h>

#include <kvt/installer_config/settings.h>

#include <kvt/kernel.h>

namespace kvt::installer {

std::string list_file_name(int row, int disk) {
    return std::string(dfileArray.at(static_cast<std::size_t>(row))) + std::to_string(disk);
}

std::string marker_path(std::string_view source, std::string_view name) {
    std::string path(source);
    path += name;
    return path;
}

std::string file_path(std::string_view source, std::string_view name) {
    std::string path(source);
    path += '\\';
    path += name;
    return path;
}

std::string update_marker_name(int disk) {
    return "UPDATE.MS" + std::to_string(disk);
}

bool file_exists(const std::string& dos_path) {
    OFSTRUCT of;
    return OpenFile(dos_path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

namespace {

bool has_list(std::string_view source, int row, int disk) {
    return file_exists(marker_path(source, list_file_name(row, disk)));
}

}  // namespace

DiskCheck identify_disk(std::string_view source, int disk, bool update) {
    // Every disk carries the data, product or Windows list of its own number; a neighbour's
    // product or data list marks a disk of the same set put in out of turn.
    bool own = has_list(source, data_row, disk) || has_list(source, kvt_row, disk) ||
               has_list(source, windows_row, disk);
    if (!own) {
        bool neighbour =
            has_list(source, kvt_row, disk + 1) || has_list(source, data_row, disk + 1) ||
            has_list(source, data_row, disk - 1) || has_list(source, kvt_row, disk - 1);
        return neighbour ? DiskCheck::wrong_disk : DiskCheck::unidentified;
    }
    if (update && !file_exists(marker_path(source, update_marker_name(disk))))
        return DiskCheck::not_update;
    return DiskCheck::accepted;
}

const char* disk_check_message(DiskCheck check) {
    switch (check) {
        case DiskCheck::accepted:
            return "";
        case DiskCheck::wrong_disk:
            return "Wrong disk inserted in drive";
        case DiskCheck::unidentified:
            return "Can't identify Disk in Drive";
        case DiskCheck::not_update:
            return "Not an Update disk in Drive";
    }
    return "";
}

int update_file_count(std::string_view source, int disk) {
    OFSTRUCT of;
    HFILE marker = OpenFile(marker_path(source, update_marker_name(disk)).c_str(), &of, OF_READ);
    if (marker == HFILE_ERROR) return 0;
    char bytes[3] = {};
    UINT got = _lread(marker, bytes, sizeof bytes);
    _lclose(marker);
    if (got == static_cast<UINT>(HFILE_ERROR)) return 0;
    // The count is the number at the start of the first three bytes, as the digits of one or
    // two digit counts are followed by a line end.
    std::size_t i = 0;
    while (i < got && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    int count = 0;
    for (; i < got && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        count = count * 10 + (bytes[i] - '0');
    return count;
}

bool is_last_update_disk(std::string_view source) {
    return file_exists(marker_path(source, last_disk_marker));
}

}  // namespace kvt::installer
