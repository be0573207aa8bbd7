// The state of the one machine a program runs on: drive mappings, the current drive and
// directories, the open files. Internal to the kernel.
#pragma once

#include <kvt/ascii.h>
#include <kvt/kernel.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvt::detail {

struct MachineState {
    std::filesystem::path home;
    // A drive set by KVT_DRIVE_<LETTER> or at run time; otherwise the dosdevices link decides.
    std::array<std::optional<std::filesystem::path>, 26> drive_override;
    int current_drive = 2;
    std::array<std::vector<std::string>, 26> current_dir;
    // The host directory each current directory was found to be when it was made current, so
    // that names in it are looked up from there (empty: look the whole path up).
    std::array<std::string, 26> current_host;
    std::string program_dir;
    std::vector<std::string> search_path;
    std::map<HFILE, int> open_files;  // handle -> host descriptor
    long fail_read_at = -1;           // testing::fail_read_at: where the next read fails
    HFILE next_handle = 5;            // 0 to 4 are the DOS standard handles
    int beeps = 0;
};

MachineState& machine();

// Tells the directory-name cache that we made (or removed) `host`, so that it need not read the
// directory again. `made_directory` says `host` is a directory we have just made.
void note_directory_entry(const std::filesystem::path& host, bool exists,
                          bool made_directory = false);

// Where a drive letter leads, without asking whether the directory is there.
std::optional<std::filesystem::path> drive_root_unchecked(char letter);

// A DOS path resolved to its host path, with what the resolution learnt on the way.
struct HostResolution {
    std::filesystem::path host;
    bool parent_found = false;  // every component but the last names an existing entry
    bool last_found = false;    // and so does the last
    // The lstat of the last entry, when it was taken (last_found and spelled as on disk).
    bool have_last_stat = false;
    struct ::stat last_stat {};
};

// host_path, telling what it found; nothing for a drive whose directory is missing.
std::optional<HostResolution> resolve_host(const DosPath& path);

// How many of `count` bytes a read at the position of `fd` may take before the damage that
// testing::fail_read_at set up; -1 when the read is to fail at once (the damage is then used up).
long readable_before_damage(int fd, long count);

// The open-file table: a host descriptor becomes a handle of the _l* calls, and back.
HFILE register_descriptor(int fd);
int descriptor(HFILE file);  // -1 for a handle that is not open
// Takes the handle out of the table without closing the descriptor, which it returns (-1).
int forget_descriptor(HFILE file);

// DOS names compare by ASCII letters only.
using ascii::iequal;
using ascii::upper;

}  // namespace kvt::detail
