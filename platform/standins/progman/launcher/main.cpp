// kvt-unsupported COMMAND-LINE...
//
// A Program Manager item whose program has no Linux version starts this instead. It says on
// standard error that the Windows program cannot run, naming it; when it runs from a desktop
// rather than a terminal it also shows the message with notify-send, or else xmessage, or else
// in a terminal window (x-terminal-emulator, else xterm) that stays until Enter is pressed. It
// always exits with status 1 (2 when called without a program).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

bool run_from_desktop() {
    bool has_display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                       (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    return has_display && !::isatty(STDERR_FILENO);
}

// Runs the program found on PATH and waits for it; false when it could not be started or
// failed.
bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kvt-unsupported COMMAND-LINE\n");
        return 2;
    }
    std::string program = argv[1];
    for (int i = 2; i < argc; ++i) program += std::string(" ") + argv[i];

    const std::string title = "Cannot run a Windows program";
    const std::string text = "The Windows program " + program +
                             " cannot run on this system. Only the KVT support programs"
                             " (orbanex, kvtsetup) have Linux versions.";
    std::fprintf(stderr, "kvt-unsupported: %s\n", text.c_str());
    if (run_from_desktop()) {
        // The text is an argument of the shell, never part of its script.
        const std::string show_and_wait =
            "printf '%s\\n\\nPress Enter to close. ' \"$1\"; read answer";
        (void)(run({"notify-send", "--app-name=KVT", title, text}) ||
               run({"xmessage", "-center", "-title", title, text}) ||
               run({"x-terminal-emulator", "-e", "sh", "-c", show_and_wait, "sh", text}) ||
               run({"xterm", "-title", title, "-e", "sh", "-c", show_and_wait, "sh", text}));
    }
    return 1;
}
