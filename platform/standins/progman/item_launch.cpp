#include "progman/item_launch.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>

#include "progman/desktop_text.h"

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

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The program part of a DOS command line: up to the first blank, or the quoted text when the
// line starts with a quote.
std::string_view program_of(std::string_view line) {
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    if (!line.empty() && line.front() == '"') {
        line.remove_prefix(1);
        return line.substr(0, line.find('"'));
    }
    std::size_t end = 0;
    while (end < line.size() && !is_blank(line[end])) ++end;
    return line.substr(0, end);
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
            return fs::absolute(candidate, ec);
    }
    return std::nullopt;
}

std::optional<std::string> our_program_for(std::string_view dos_program) {
    std::size_t cut = dos_program.find_last_of("\\/:");
    std::string name =
        upper(cut == std::string_view::npos ? dos_program : dos_program.substr(cut + 1));
    if (name.size() > 4 && name.ends_with(".EXE")) name.resize(name.size() - 4);
    for (const auto& p : our_programs)
        if (name == p.windows_name) return std::string(p.linux_name);
    return std::nullopt;
}

ItemLaunch launch_for(std::string_view command_line, const ProgramFinder& finder,
                      const std::string& kvt_home) {
    auto path_or_name = [&](std::string_view name) {
        auto found = finder.find(name);
        return found ? found->string() : std::string(name);
    };
    ItemLaunch launch;
    if (auto ours = our_program_for(program_of(command_line))) {
        launch.ours = true;
        launch.terminal = true;
        if (!kvt_home.empty()) {
            std::error_code ec;
            launch.argv = {"env", "KVT_HOME=" + fs::absolute(kvt_home, ec).string()};
        }
        // Our programs take no command-line options, so whatever followed is left out.
        launch.argv.push_back(path_or_name(*ours));
        return launch;
    }
    launch.argv = {path_or_name(unsupported_launcher), display_text(trim(command_line))};
    return launch;
}

}  // namespace kvt::progman
