/*
 * Answers the version and help options on standard output, before a program does any work of its
 * own. The help text is put together from the program's own summary and settings around a list of
 * environment variables common to the window programs.
 */
#include <kvt/program_options.h>
#include <kvt/version.h>

#include <cstdio>
#include <string_view>

namespace kvt {

namespace {

// What every program on the window system reads: the machine and its drives, and the backend.
constexpr std::string_view window_settings =
    "  KVT_HOME        the machine: drives, C:, instance locks (default ~/.local/share/kvt)\n"
    "  KVT_DRIVE_<L>   drive L is this host directory for the run (KVT_DRIVE_A=/tmp/disk1)\n"
    "  KVT_PATH        the DOS search path for bare file names, ';'-separated\n"
    "  KVT_WINFLAGS    what GetWinFlags answers (0 pretends real mode)\n"
    "  KVT_UI          terminal or headless (default: terminal when standard input and\n"
    "                  output are a terminal)\n"
    "  KVT_SCRIPT      headless: the script of input\n"
    "  KVT_TRANSCRIPT  headless: the file the transcript goes to\n"
    "  KVT_SCREEN      headless: the screen size, COLSxROWS (default 80x30)\n"
    "  KVT_COLORS      terminal colours: mono, 8, 16 or 256 (default: what the terminal has)\n"
    "  NO_COLOR        when set and not empty, no colour\n"
    "  ESCDELAY        milliseconds a lone Esc waits for more input (default 100)\n";

// Writes by length, so the text needs no terminating NUL and a percent sign in it is not taken as
// a format.
void print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

// An empty result tells the caller to go on and run the program; a value is the exit status to end
// with. Only the first argument is examined, so "file.txt --help" gives an empty result and prints
// nothing.
std::optional<int> answer_program_options(int argc, char** argv, const ProgramHelp& help) {
    if (argc < 2) return std::nullopt;
    const std::string_view option = argv[1];
    if (option == "--version") {
        std::printf("%.*s (KVT support programs) %s\n", static_cast<int>(help.command.size()),
                    help.command.data(), KVT_VERSION);
        return 0;
    }
    if (option != "--help" && option != "-h") return std::nullopt;
    std::printf("Usage: %.*s [--help | --version]\n", static_cast<int>(help.command.size()),
                help.command.data());
    print(help.summary);
    print(
        "\n\nOptions:\n"
        "  -h, --help      show this help and exit\n"
        "      --version   show the version and exit\n"
        "\nEnvironment:\n");
    print(window_settings);
    print(help.settings);
    std::fflush(stdout);
    return 0;
}

}  // namespace kvt
