/*
 * Keeps the one process-wide MachineState and answers from it, and from the environment, where
 * things are: home, drive roots, the Windows directory, flags and settings. reset_machine rebuilds
 * that state from the KVT_ variables, and the drive lookups then read it, an override before the
 * dosdevices entry under home. ensure_default_machine creates on disk what those lookups lead to
 * and writes a first KVT.INI through the profile calls. A reset replaces the whole state, so
 * drives and a program directory set earlier are lost with it.
 */
#include "machine_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace kvt {
namespace detail {

// Built on the first call, so it does not depend on the order in which source files are
// initialised. The home stays empty until reset_machine or kvt_home fills it.
MachineState& machine() {
    static MachineState state = [] {
        MachineState s;
        return s;
    }();
    return state;
}

}  // namespace detail

namespace {

// A variable set to an empty string counts as unset. XDG_DATA_HOME=/data gives /data/kvt when
// KVT_HOME is unset; with none of the three the result is a relative path, which follows the
// working directory.
fs::path home_from_environment() {
    if (const char* home = std::getenv("KVT_HOME"); home && *home) return fs::path(home);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "kvt";
    if (const char* user = std::getenv("HOME"); user && *user)
        return fs::path(user) / ".local" / "share" / "kvt";
    return fs::path(".kvt");
}

// Empty parts are dropped: "C:\A;;D:\B" gives two directories. Null text, an unset variable, gives
// an empty list.
std::vector<std::string> split_search_path(const char* text) {
    std::vector<std::string> dirs;
    if (!text) return dirs;
    std::string_view rest(text);
    while (!rest.empty()) {
        auto semi = rest.find(';');
        auto part = rest.substr(0, semi);
        if (!part.empty()) dirs.emplace_back(part);
        // Needed to end the loop: npos + 1 wraps to 0, and removing no characters would leave the
        // last part in place for ever.
        if (semi == std::string_view::npos) break;
        rest.remove_prefix(semi + 1);
    }
    return dirs;
}

void make_directory(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir))
        throw PlatformError("cannot create directory " + dir.string() + ": " +
                            (ec ? ec.message() : std::string("a file of that name is in the way")));
}

// Creates `dos_dir` on a drive unless a directory of that name (in any letter case) exists.
void ensure_dos_directory(std::string_view dos_dir) {
    auto host = host_path(dos_dir);
    if (!host) throw PlatformError("no drive for " + std::string(dos_dir));
    make_directory(*host);
}

}  // namespace

void reset_machine() {
    auto& m = detail::machine();
    // The descriptors must be closed before the next line, which drops the table that holds them.
    for (auto& [handle, fd] : m.open_files) ::close(fd);
    // Assigns into the same object, so references obtained from machine() stay valid and see the
    // new state.
    m = detail::MachineState{};
    m.home = home_from_environment();
    for (int d = 0; d < 26; ++d) {
        std::string name = "KVT_DRIVE_";
        name += static_cast<char>('A' + d);
        if (const char* dir = std::getenv(name.c_str()); dir && *dir)
            m.drive_override[d] = fs::path(dir);
    }
    m.search_path = split_search_path(std::getenv("KVT_PATH"));
}

fs::path kvt_home() {
    auto& m = detail::machine();
    // Worked out once and kept, so a later change of the environment has no effect until
    // reset_machine runs.
    if (m.home.empty()) m.home = home_from_environment();
    return m.home;
}

// A letter outside A to Z is ignored without an error. An empty path removes the override, and the
// dosdevices entry decides again.
void set_drive(char letter, const fs::path& host_dir) {
    char up = detail::upper(std::string(1, letter))[0];
    if (up < 'A' || up > 'Z') return;
    auto& slot = detail::machine().drive_override[up - 'A'];
    if (host_dir.empty())
        slot.reset();
    else
        slot = host_dir;
}

// Either case is accepted: 'D' and 'd' both use slot 3 and otherwise lead to dosdevices/d: under
// home.
std::optional<fs::path> detail::drive_root_unchecked(char letter) {
    char up = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    if (up < 'A' || up > 'Z') return std::nullopt;
    const auto& m = detail::machine();
    if (m.drive_override[up - 'A']) return *m.drive_override[up - 'A'];
    return kvt_home() / "dosdevices" / (std::string(1, static_cast<char>(up - 'A' + 'a')) + ":");
}

std::optional<fs::path> drive_root(char letter) {
    auto root = detail::drive_root_unchecked(letter);
    std::error_code ec;
    if (!root || !fs::is_directory(*root, ec)) return std::nullopt;
    return root;
}

void set_program_directory(std::string dos_dir) {
    detail::machine().program_dir = std::move(dos_dir);
}

// Can be run again: what exists is kept. The drive link has to come before the DOS directories,
// because their paths lead through drive C:.
void ensure_default_machine() {
    const auto& m = detail::machine();
    const fs::path home = kvt_home();
    make_directory(home);
    if (m.drive_override[2]) return;  // a C: given for this run is used as it is

    const fs::path devices = home / "dosdevices";
    make_directory(devices);
    const fs::path link = devices / "c:";
    std::error_code ec;
    // Looks at the link itself, not its target, so a dangling link counts as present and is
    // reported below instead of being made anew.
    auto status = fs::symlink_status(link, ec);
    if (!fs::exists(status)) {
        make_directory(home / "drive_c");
        // The target is relative to the directory holding the link, so dosdevices/../drive_c still
        // resolves after the whole home has been moved.
        fs::create_directory_symlink("../drive_c", link, ec);
        if (ec)
            throw PlatformError("cannot create drive link " + link.string() + ": " + ec.message());
    } else if (!fs::is_directory(link, ec)) {
        std::string target = fs::is_symlink(status) ? fs::read_symlink(link, ec).string() : "";
        throw PlatformError("drive C: at " + link.string() +
                            (target.empty()
                                 ? " is not a directory"
                                 : " points to " + target + ", which is not a directory"));
    }

    ensure_dos_directory(windows_directory);
    ensure_dos_directory("C:\\VORTANE");
    ensure_dos_directory("C:\\VORTANE\\DATA");

    auto ini = host_path("C:\\WINDOWS\\KVT.INI");
    // Only a missing file gets the defaults; settings already there are not overwritten. The batch
    // makes both keys arrive in a single replacement of the file.
    if (ini && !fs::exists(*ini, ec)) {
        ProfileBatch batch;
        WritePrivateProfileString("Interpreter", "DataDir", "C:\\VORTANE\\DATA", "KVT.INI");
        WritePrivateProfileString("Interpreter", "DefaultDir", "C:\\VORTANE", "KVT.INI");
        if (!batch.commit())
            throw PlatformError("cannot write " + ini->string() + ": " + batch.reason());
    }
}

DWORD GetWinFlags() {
    if (const char* text = std::getenv("KVT_WINFLAGS"); text && *text) {
        char* end = nullptr;
        // Base 0 takes the C prefixes: "0x10" is 16 and "010" is 8. Trailing text such as "16k"
        // makes the whole override be ignored.
        unsigned long value = std::strtoul(text, &end, 0);
        if (end && *end == '\0') return static_cast<DWORD>(value);
    }
    return WF_PMODE | WF_ENHANCED | WF_CPU486;
}

std::string run_setting(std::string_view name) {
    const std::string variable = "KVT_" + std::string(name);
    const char* value = std::getenv(variable.c_str());
    return value ? value : "";
}

// For a directory name of 10 characters, size 10 writes nothing and returns 11, the room needed
// with the NUL; size 11 copies it and returns 10.
UINT GetWindowsDirectory(char* buffer, UINT size) {
    const std::size_t length = std::strlen(windows_directory);
    if (!buffer || size == 0) return static_cast<UINT>(length + 1);
    if (size <= length) return static_cast<UINT>(length + 1);
    std::memcpy(buffer, windows_directory, length + 1);
    return static_cast<UINT>(length);
}

void MessageBeep(UINT) {
    ++detail::machine().beeps;
}
int beep_count() {
    return detail::machine().beeps;
}

}  // namespace kvt
