// Copying one disk: row by row through the directory table, each row's directory made to
// exist, the row's list read from the disk and every listed file copied into that directory.
#pragma once

#include <kvt/installer_config/settings.h>
#include <kvt/installer_disks/disk_ui.h>
#include <kvt/installer_disks/list_file.h>

#include <kvt/types.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::installer {

using DirectoryTable = std::array<std::string, directory_rows>;

// Rows an installation copies (all of them) and an update copies (all but the systems row).
constexpr int install_rows = directory_rows;
constexpr int update_rows = directory_rows - 1;

// Files are copied through one buffer of this size, made for each file and freed after it.
constexpr unsigned copy_buffer_size = 32000;
// What one request to the host's own copy asks for at most.
constexpr long kernel_copy_step = 1L << 30;
// A message holds at most this many characters.
constexpr std::size_t message_limit = 255;

enum class FileCopyResult {
    copied,
    no_memory,  // the copy buffer could not be had; the user has been told
    failed,     // the source could not be read to its end, or the destination took not all
};

// Copies `file1` from its current position to its end into `file2`: inside the host kernel
// where it can, through the buffer otherwise.
FileCopyResult file_copy(HFILE file1, HFILE file2, DiskUi& ui);

// What went wrong in the copy of one disk.
struct CopyReport {
    std::vector<std::string> failed;  // source paths of the listed files not copied, in order
};

// Copies disk `disk` in drive `source` into the first `rows` rows of `dirs`, the bar counting
// to `range`. With `keep_ini` a listed KVT.INI is left alone. Each file is staged (written under
// a temporary name) and takes its place only when whole, so a failed copy leaves the old file;
// what killed copies left in a row's directory is removed when the row is entered.
// Returns 1 when every row was done, -1 when a row's directory could be neither entered nor
// made (the user is told which; nothing more is copied), 0 when there was no memory to copy a
// file with. Files that could not be copied are named to the user at the end of the disk and
// added to `report`.
int copy_disk(std::string_view source, int disk, int rows, unsigned range, bool keep_ini,
              const DirectoryTable& dirs, DiskUi& ui, CopyReport& report);
int copy_disk(std::string_view source, int disk, int rows, unsigned range, bool keep_ini,
              const DirectoryTable& dirs, DiskUi& ui);

// The permission bits a copied file gets, whatever the disk's copy had: the configuration file
// (it holds the feed password) is the owner's alone, programs are executable, the rest plain.
unsigned copy_permissions(std::string_view name);

// Whether a listed name names a file inside the source and the row's directory: not absolute,
// no drive, no ".." component, and not cut short.
bool list_name_is_safe(const ListName& name);

// The texts a copy shows.
std::string copying_disk_text(int disk);                      // "Copying Disk Number #2"
std::string copying_file_text(std::string_view source_path);  // "Copying A:\X.EXE" and 16 blanks
std::string copy_error_text(std::string_view source_path);    // "Error Copying File... A:\X.EXE"
constexpr const char* no_memory_text = "Setup Cannot allocate Sufficient Memory";
// "Cannot Create Directory D:\Q\"T"; a row left empty is named by its description.
std::string directory_error_text(int row, std::string_view dir);
// "`what` 2 Files Could Not Be Copied: A:\X.EXE, A:\Y.DAT", cut to a message's 255
// characters with "and N more" for the names that do not fit.
std::string failed_files_text(std::string_view what, const std::vector<std::string>& failed);
// The text at the end of a disk some of whose files could not be copied.
std::string disk_failures_text(int disk, const std::vector<std::string>& failed);

}  // namespace kvt::installer
