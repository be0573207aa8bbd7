#include <kvt/progman/item_launch.h>

#include <kvt/ascii.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>

#include <kvt/progman/desktop_text.h>

namespace fs = std::filesystem;

namespace kvt::progman {

namespace {

struct OurProgram {
    std::string_view windows_name;  // upper case, without ".EXE"
    std::string_view linux_name;
};
// The installation's "Setup" item names the setup program as the disks ship it (QNDSETUP.EXE).
constexpr std::array<OurProgram, 3> our_programs{{
    {"ORBANEX", "orbanex"},
    {"KVTSETUP", "kvtsetup"},
    {"QNDSETUP", "kvtsetup"},
}};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool names_a_program(std::string_view path) {
    if (path.size() < 5 || path[path.size() - 4] != '.') return false;
    const std::string extension = ascii::upper(path.substr(path.size() - 3));
    return extension == "EXE" || extension == "COM" || extension == "BAT" || extension == "PIF";
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

fs::path running_program_dir() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

}  // namespace

std::string_view program_of(std::string_view line) {
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    if (!line.empty() && line.front() == '"') {
        line.remove_prefix(1);
        return line.substr(0, line.find('"'));
    }
    std::size_t first_word = std::string_view::npos;
    for (std::size_t end = 0; end <= line.size(); ++end) {
        if (end < line.size() && !is_blank(line[end])) continue;
        if (end == 0 || is_blank(line[end - 1])) continue;  // not the end of a word
        if (first_word == std::string_view::npos) first_word = end;
        if (names_a_program(line.substr(0, end))) return line.substr(0, end);
    }
    return line.substr(0, first_word);
}

ProgramFinder::ProgramFinder(std::vector<fs::path> dirs) {
    for (auto& dir : dirs)
        if (dir.is_absolute()) dirs_.push_back(std::move(dir));
}

ProgramFinder ProgramFinder::from_environment() {
    std::vector<fs::path> dirs;
    if (auto here = running_program_dir(); !here.empty()) dirs.push_back(here);
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            std::size_t colon = rest.find(':');
            std::string_view dir = rest.substr(0, colon);
            if (!dir.empty()) dirs.emplace_back(std::string(dir));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return ProgramFinder(std::move(dirs));
}

std::optional<fs::path> ProgramFinder::find(std::string_view name) const {
    for (const auto& dir : dirs_) {
        fs::path candidate = dir / std::string(name);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.lexically_normal();
    }
    return std::nullopt;
}

std::optional<std::string> our_program_for(std::string_view dos_program) {
    std::size_t cut = dos_program.find_last_of("\\/:");
    std::string name =
        ascii::upper(cut == std::string_view::npos ? dos_program : dos_program.substr(cut + 1));
    if (name.size() > 4 && name.ends_with(".EXE")) name.resize(name.size() - 4);
    for (const auto& p : our_programs)
        if (name == p.windows_name) return std::string(p.linux_name);
    return std::nullopt;
}

std::optional<ItemLaunch> launch_for(std::string_view command_line, const ProgramFinder& finder,
                                     const std::string& kvt_home, std::string* missing) {
    ItemLaunch launch;
    auto ours = our_program_for(program_of(command_line));
    const std::string name = ours ? *ours : std::string(unsupported_launcher);
    const auto found = finder.find(name);
    if (!found) {
        if (missing) *missing = name;
        return std::nullopt;
    }
    if (ours) {
        launch.ours = true;
        launch.terminal = true;
        if (!kvt_home.empty()) {
            std::error_code ec;
            const auto env = finder.find("env");
            launch.argv = {env ? env->string() : "/usr/bin/env",
                           "KVT_HOME=" + fs::absolute(kvt_home, ec).string()};
        }
        // Our programs take no command-line options, so whatever followed is left out.
        launch.argv.push_back(found->string());
        return launch;
    }
    launch.argv = {found->string(), display_text(trim(command_line))};
    return launch;
}

}  // namespace kvt::progman
