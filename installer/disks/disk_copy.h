// Copying one disk: row by row through the directory table, each row's directory made to
// exist, the row's list read from the disk and every listed file copied into that directory.
#pragma once

#include "config/settings.h"
#include "disks/disk_ui.h"
#include "disks/list_file.h"

#include <kvt/types.h>

#include <array>
#include <string>
#include <string_view>

namespace kvt::installer {

using DirectoryTable = std::array<std::string, directory_rows>;

// Rows an installation copies (all of them) and an update copies (all but the systems row).
constexpr int install_rows = directory_rows;
constexpr int update_rows = directory_rows - 1;

// Files are copied through one buffer of this size, made for each file and freed after it.
constexpr unsigned copy_buffer_size = 32000;

enum class FileCopyResult {
    copied,
    no_memory,     // the copy buffer could not be had; the user has been told
    read_failed,   // the source could not be read to its end
    write_failed,  // the destination did not take every byte
};

// Copies `file1` from its current position to its end into `file2`.
FileCopyResult file_copy(HFILE file1, HFILE file2, DiskUi& ui);

// Copies disk `disk` in drive `source` into the first `rows` rows of `dirs`, the bar counting
// to `range`. With `keep_ini` a listed KVT.INI is left alone.
// Returns 1 when every row was done, -1 when a row's directory could be neither entered nor
// made (nothing more is copied), 0 when there was no memory to copy a file with.
int copy_disk(std::string_view source, int disk, int rows, unsigned range, bool keep_ini,
              const DirectoryTable& dirs, DiskUi& ui);

// Whether a listed name names a file inside the source and the row's directory: not absolute,
// no drive, no ".." component, and not cut short.
bool list_name_is_safe(const ListName& name);

// The texts a copy shows.
std::string copying_disk_text(int disk);                      // "Copying Disk Number #2"
std::string copying_file_text(std::string_view source_path);  // "Copying A:\X.EXE" and 16 blanks
std::string copy_error_text(std::string_view source_path);    // "Error Copying File... A:\X.EXE"
constexpr const char* no_memory_text = "Setup Cannot allocate Sufficient Memory";

}  // namespace kvt::installer
