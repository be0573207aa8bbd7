// Starting other programs (WinExec) and asking for help (WinHelp).
#include "state.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace kvt::user {

namespace {

struct Outside {
    std::map<std::string, StandIn> standins;  // by upper-case program name
    HelpHandler help;
};

Outside& outside() {
    static Outside o;
    return o;
}

std::string program_name(std::string_view word) {
    auto sep = word.find_last_of("\\:/");
    std::string base(sep == std::string_view::npos ? word : word.substr(sep + 1));
    std::string up = upper(base);
    if (up.size() > 4 && (up.ends_with(".EXE") || up.ends_with(".COM"))) up.resize(up.size() - 4);
    return up;
}

bool executable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string find_on_path(const std::string& name) {
    if (name.empty()) return {};
    // A name with a slash is already a path, so PATH isn't searched for it.
    if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry in PATH stands for the current directory, as in Unix shells.
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (executable(candidate)) return candidate;
    }
    return {};
}

// Starts a host program without waiting for it and without leaving it to us to reap.
bool spawn(const std::string& file, const std::vector<std::string>& words) {
    // Built before the fork, so the new process has only to call execv. The pointers borrow from
    // words, which must stay unchanged until then.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The middle process exits at once, so waitpid below returns quickly. The program itself,
        // now orphaned, is adopted and reaped by the system.
        if (::fork() == 0) {
            ::execv(file.c_str(), argv.data());
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return true;
}

}  // namespace

}  // namespace kvt::user

namespace kvt {

using namespace user;

void register_standin(const std::string& name, StandIn start) {
    if (start)
        outside().standins[program_name(name)] = std::move(start);
    else
        outside().standins.erase(program_name(name));  // an empty callable takes it away again
}

void set_help_handler(HelpHandler handler) {
    outside().help = std::move(handler);
}

UINT WinExec(const char* command_line, int show) {
    std::string line = command_line ? command_line : "";
    record_line("exec " + line);
    std::vector<std::string> words;
    std::stringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return 2;
    auto& standins = outside().standins;
    if (auto it = standins.find(program_name(words[0])); it != standins.end()) {
        StandIn start = it->second;
        return start(line, show);
    }
    std::string file = find_on_path(words[0]);
    // Host names are case-sensitive, so a plain name such as "CALC" gets a second try as "calc".
    // Words that hold a DOS path are left out.
    if (file.empty() && words[0].find_first_of("\\:") == std::string::npos) {
        std::string lower = words[0];
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        file = find_on_path(lower);
    }
    if (file.empty()) return 2;
    // WinExec reports success with values above 31 and errors with smaller ones.
    return spawn(file, words) ? 33 : 0;
}

BOOL WinHelp(HWND owner, const char* file, UINT command, DWORD data) {
    std::string name = file ? file : "";
    record_line("help " + name + " " + std::to_string(command) + " " + std::to_string(data));
    HelpHandler handler = outside().help;
    return handler ? handler(owner, name, command, data) : TRUE;
}

}  // namespace kvt
