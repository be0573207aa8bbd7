// The state of the one machine a program runs on: drive mappings, the current drive and
// directories, the open files. Internal to the kernel.
#pragma once

#include <kvt/kernel.h>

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
    std::string program_dir;
    std::vector<std::string> search_path;
    std::map<HFILE, int> open_files;  // handle -> host descriptor
    HFILE next_handle = 5;            // 0 to 4 are the DOS standard handles
    int beeps = 0;
};

MachineState& machine();

// Tells the directory-name cache that we made (or removed) `host`, so that it need not read the
// directory again.
void note_directory_entry(const std::filesystem::path& host, bool exists);

// Upper-cases ASCII letters only: DOS names compare that way.
std::string upper(std::string_view text);
bool iequal(std::string_view a, std::string_view b);

}  // namespace kvt::detail
