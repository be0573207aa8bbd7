// The numbered distribution and update disks: what is on them, how their files are named and
// how the disk in a drive is told to be the one asked for.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kvt::installer {

// The installation set has three disks. Nothing on a disk says so; these are built in.
constexpr int totdisks = 3;
// Files expected from each installation disk: the range of the progress bar only. Index 0 is
// not used.
constexpr std::array<int, totdisks + 1> filesOnDisk = {0, 7, 8, 90};

// The rows whose list files identify a disk.
constexpr int windows_row = 0;
constexpr int kvt_row = 1;
constexpr int data_row = 2;

// The list base name of `row` followed by the disk number: KVT.LS2, DATA.LS10.
std::string list_file_name(int row, int disk);

// The two ways a file on the disk in drive S is named. The marker form puts the name right
// after S (A:DATA.LS1), so it reaches the drive's current directory; the file form puts a
// backslash between (A:\DATA.LS1), so it reaches the root. They agree while the current
// directory of the drive is its root.
std::string marker_path(std::string_view source, std::string_view name);
std::string file_path(std::string_view source, std::string_view name);

// The marker files of update disks.
std::string update_marker_name(int disk);  // UPDATE.MS1
constexpr const char* last_disk_marker = "LASTDISK.FIL";

enum class DiskCheck {
    accepted,
    wrong_disk,    // a disk of the set, but not the one asked for
    unidentified,  // nothing on it that a disk of the set carries (or no disk at all)
    not_update,    // has the lists of the disk asked for, but no update marker
};

// Which disk the drive S holds, compared with disk `disk` of the installation set or, with
// `update`, of an update set. Only tests whether files exist.
DiskCheck identify_disk(std::string_view source, int disk, bool update = false);

// The text shown to the user for a disk that was not accepted ("" for an accepted one).
const char* disk_check_message(DiskCheck check);

// The number of files that update disk `disk` announces in its marker; 0 when the marker
// can't be read or holds no number.
int update_file_count(std::string_view source, int disk);

// Whether the disk in S is the last of its update set.
bool is_last_update_disk(std::string_view source);

// A file exists when it can be opened for reading.
bool file_exists(const std::string& dos_path);

}  // namespace kvt::installer
