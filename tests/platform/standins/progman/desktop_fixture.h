// A throw-away desktop for the Program Manager tests: XDG homes and a directory of fake programs
// under a fresh temporary directory, and a way to run the desktop's own tools on what we wrote.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <kvt/progman/group_store.h>

namespace kvt::progman::test {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunResult {
    int status = -1;     // exit status, or -1 when it did not exit normally
    std::string output;  // standard output and standard error together
};

// Runs argv (argv[0] searched on the PATH of the test) with `env` changed in the child only: a
// value of nullopt removes the variable. When `stderr_to` is given the child's standard error
// goes to that file instead of the output.
inline RunResult run(const std::vector<std::string>& argv,
                     const std::map<std::string, std::optional<std::string>>& env = {},
                     const std::optional<fs::path>& stderr_to = std::nullopt) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [k, v] : env) {
            if (v)
                ::setenv(k.c_str(), v->c_str(), 1);
            else
                ::unsetenv(k.c_str());
        }
        ::dup2(pipefd[1], STDOUT_FILENO);
        if (stderr_to) {
            int fd = ::open(stderr_to->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDERR_FILENO);
        } else {
            ::dup2(pipefd[1], STDERR_FILENO);
        }
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    RunResult result;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) result.output.append(buf, n);
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Waits, within a generous bound, for a program started in the background to leave `path`.
inline bool wait_for_file(const fs::path& path) {
    for (int i = 0; i < 500; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The raw value of `key` in a key file (the first occurrence), if present.
inline std::optional<std::string> key_value(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    return std::nullopt;
}

class TempDesktop {
  public:
    TempDesktop() {
        char pattern[] = "/tmp/kvt-progman-XXXXXX";
        root_ = ::mkdtemp(pattern);
        fs::create_directories(bin());
        // Entries start programs by absolute path, so the programs they start must be there:
        // our own and the launcher for Windows programs.
        for (const char* program : {"kvt-unsupported", "orbanex", "kvtsetup"})
            script(program, "exit 0\n");
    }
    ~TempDesktop() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    TempDesktop(const TempDesktop&) = delete;
    TempDesktop& operator=(const TempDesktop&) = delete;

    const fs::path& root() const { return root_; }
    fs::path config_home() const { return root_ / "config"; }
    fs::path data_home() const { return root_ / "data"; }
    fs::path bin() const { return root_ / "bin"; }
    DesktopPaths paths() const { return DesktopPaths::under(config_home(), data_home()); }
    fs::path icon_file() const { return paths().icons / "kvt.svg"; }
    GroupStore store(std::string kvt_home = {}) const {
        return GroupStore(paths(), ProgramFinder({bin()}), std::move(kvt_home));
    }

    // An executable shell script in bin().
    fs::path script(const std::string& name, const std::string& body) const {
        fs::path p = bin() / name;
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        return p;
    }

    // A fake program that writes its arguments, each ended by a NUL, to `record` and then
    // creates `record`.done, using shell builtins only so that it needs nothing on PATH.
    fs::path recorder(const std::string& name, const fs::path& record) const {
        return script(name, "printf '%s\\0' \"$@\" > '" + record.string() + "'\n: > '" +
                                record.string() + ".done'\n");
    }

    // Every file under the three desktop directories, relative to the root; the user's icon
    // theme (icon_file()) is looked at apart.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& dir : {config_home(), data_home()}) {
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(dir, ec);
                 it != fs::recursive_directory_iterator(); ++it) {
                if (it->path() == data_home() / "icons") it.disable_recursion_pending();
                if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root_).string());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

  private:
    fs::path root_;
};

// The arguments a recorder wrote.
inline std::vector<std::string> recorded_args(const fs::path& record) {
    std::vector<std::string> args;
    std::string bytes = read_text(record);
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    return args;
}

}  // namespace kvt::progman::test
