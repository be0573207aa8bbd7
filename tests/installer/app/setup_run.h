// Runs the built kvtsetup headless on a throw-away machine: drive C: is a fresh directory with
// C:\WINDOWS, KVT.INI is whatever the test puts there, and the script is the test's.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_machine.h"

namespace kvt::test {

// A finished run. The status is the program's own exit code, 127 when the program could not be
// started, and -1 when a signal ended it.
struct RunResult {
    int status = -1;
    std::vector<std::string> transcript;
    std::string errors;  // standard error
};

// One object stands for one machine and owns the directory tree below root_. The tree goes with
// the object, so copying is forbidden: a second owner would delete it under the first. Drive C:
// keeps its contents between calls of run(), so one test can run the program repeatedly on the
// same machine.
class SetupMachine {
  public:
    SetupMachine() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/kvtsetup-test-XXXXXX";
        root_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(c() / "WINDOWS");
    }
    ~SetupMachine() {
        // With an error code remove_all reports a failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    SetupMachine(const SetupMachine&) = delete;
    SetupMachine& operator=(const SetupMachine&) = delete;

    std::filesystem::path root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path c() const { return root_ / "c"; }
    std::filesystem::path kvt_ini() const { return c() / "WINDOWS" / "KVT.INI"; }
    std::filesystem::path win_ini() const { return c() / "WINDOWS" / "WIN.INI"; }

    void put(const std::string& relative, const std::string& bytes = "") {
        write_file(c() / relative, bytes);
    }
    void mkdir(const std::string& relative) { std::filesystem::create_directories(c() / relative); }
    bool exists(const std::string& relative) const {
        return std::filesystem::exists(c() / relative);
    }
    std::string ini() const {
        return std::filesystem::exists(kvt_ini()) ? read_file(kvt_ini()) : std::string("<none>");
    }

    // Environment for the run beyond the machine's own ("KVT_WINFLAGS=0").
    std::vector<std::string> extra_env;
    // Done in the program's process just before it starts (limits, signal dispositions).
    std::function<void()> before_exec;

    // Forks, sets up the environment in the child only, replaces the child with the program and
    // waits for it. The test's own environment stays as it was, and the transcript and standard
    // error come back through files below root_.
    RunResult run(const std::string& script) {
        write_file(root_ / "script.txt", script);
        // Without this, a run that writes no transcript would be credited with the lines of the
        // previous one.
        std::filesystem::remove(root_ / "transcript.txt");
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("KVT_HOME", home().c_str(), 1);
            ::setenv("KVT_DRIVE_C", c().c_str(), 1);
            ::setenv("KVT_UI", "headless", 1);
            ::setenv("KVT_SCRIPT", (root_ / "script.txt").c_str(), 1);
            ::setenv("KVT_TRANSCRIPT", (root_ / "transcript.txt").c_str(), 1);
            ::unsetenv("KVT_PATH");
            ::unsetenv("KVT_WINFLAGS");
            ::unsetenv("KVT_SIGNAL_DEFAULT_PASSWORD");
            // These come after the fixed variables, so a test can override even KVT_HOME. putenv
            // keeps the pointer instead of copying the text; the strings live in the child's copy
            // of extra_env until the exec.
            for (const std::string& e : extra_env) ::putenv(const_cast<char*>(e.c_str()));
            std::FILE* err = std::freopen((root_ / "stderr.txt").c_str(), "w", stderr);
            (void)err;
            // Standard error is already redirected here, so whatever the hook prints there lands
            // in RunResult::errors.
            if (before_exec) before_exec();
            ::execl(KVTSETUP_PROGRAM, "kvtsetup", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        RunResult r;
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        std::istringstream lines(read_file(root_ / "transcript.txt"));
        for (std::string line; std::getline(lines, line);) r.transcript.push_back(line);
        r.errors = read_file(root_ / "stderr.txt");
        return r;
    }

  private:
    std::filesystem::path root_;
};

// Script pieces: the answers of YESNO, and the dialogs' buttons.
inline std::string yes(const std::string& prompt = "") {
    return "expect dialog YESNO\n" + (prompt.empty() ? "" : "expect text 100 " + prompt + "\n") +
           "click 101\nclick 199\n";
}
// Differs from yes() only in choosing 102. Button 199 ends the dialog either way, so the
// transcript alone does not tell the two answers apart.
inline std::string no(const std::string& prompt = "") {
    return "expect dialog YESNO\n" + (prompt.empty() ? "" : "expect text 100 " + prompt + "\n") +
           "click 102\nclick 199\n";
}
inline std::string ok(const std::string& dialog) {
    return "expect dialog " + dialog + "\nclick 198\n";
}
inline std::string cancel(const std::string& dialog) {
    return "expect dialog " + dialog + "\nclick 199\n";
}

// The transcript lines of one YESNO answered (either way).
inline std::vector<std::string> asked() {
    return {"dialog YESNO", "end YESNO 1"};
}

inline std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An installed KVT.INI as the family's installation leaves it.
inline std::string installed_ini() {
    return "[KVT]\r\nInstalled=Y\r\nTimeZone=TZ=EST5\r\n"
           "[Comm]\r\nPassword=31415926535897\r\nPort=2\r\nBaud=19200\r\nFeed=SIGNAL\r\n"
           "Sat=Y\r\nRosDIR=C:\\VORTANE\r\nChannel=/U007,\r\n"
           "[Interpreter]\r\nDefaultDir=C:\\VORTANE\r\nTradeDir=C:\\VORTANE\\DATA\r\n"
           "CommDir=C:\\VORTANE\r\nCDir=C:\\BIN\r\nResultsDir=C:\\VORTANE\\DATA\r\n"
           "ProgDir=C:\\VORTANE\\SYS\r\n";
}

}  // namespace kvt::test
