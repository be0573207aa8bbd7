// kvtmachine: sets up the default machine if it is not there yet and shows where its drives are
// and which directories KVT.INI names; keeps drive mappings in it; removes a program group the
// installation made on the desktop.
#include <kvt/kernel.h>
#include <kvt/version.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <kvt/progman/group_store.h>

namespace {

constexpr const char* usage =
    "Usage: kvtmachine [COMMAND]\n"
    "Sets up what is missing of the KVT machine (under KVT_HOME) and works on it.\n"
    "\n"
    "Commands:\n"
    "  (none)                 show the machine: its drives and the directories KVT.INI names\n"
    "  map D: DIR             keep drive D: mapped to the directory DIR, for every program and "
    "run\n"
    "  unmap D:               remove the mapping of drive D:\n"
    "  remove-group NAME      remove the program group NAME from the desktop's applications menu\n"
    "\n"
    "Options:\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Environment:\n"
    "  KVT_HOME        the machine (default ~/.local/share/kvt)\n"
    "  KVT_DRIVE_<L>   drive L is this host directory for one run; it wins over a mapping\n"
    "  XDG_CONFIG_HOME, XDG_DATA_HOME  where the desktop's menus and entries are\n";

// "D:" or "D" (either case): the letter, upper case.
std::optional<char> drive_letter(std::string_view text) {
    // "d:" loses its colon and gives 'D'. An empty text, or a longer one such as "CD", fails the
    // length test that follows.
    if (text.size() == 2 && text[1] == ':') text.remove_suffix(1);
    if (text.size() != 1) return std::nullopt;
    const char c = text[0];
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return c;
    return std::nullopt;
}

// Returns 2 for a wrong command line, so that scripts can tell it from status 1, which stands for
// an operation that failed.
int usage_error(const std::string& what) {
    std::fprintf(stderr, "kvtmachine: %s; see 'kvtmachine --help'\n", what.c_str());
    return 2;
}

int show() {
    std::printf("KVT_HOME  %s\n", kvt::kvt_home().c_str());
    // Drives come as numbers counted from 0 for A, so 2 is shown as drive C.
    for (int d : kvt::existing_drives()) {
        auto root = kvt::drive_root(static_cast<char>('A' + d));
        std::error_code ec;
        // With the error_code, canonical() reports a missing directory by returning an empty path
        // instead of throwing, so one broken drive does not stop the list. The temporary path
        // lives until printf returns, which keeps its c_str() valid.
        std::printf("drive %c:  %s\n", 'A' + d,
                    root ? std::filesystem::canonical(*root, ec).c_str() : "?");
    }
    for (const char* key : {"DataDir", "DefaultDir"}) {
        char value[60];
        kvt::GetPrivateProfileString("Interpreter", key, "(not set)", value, sizeof value,
                                     "KVT.INI");
        std::printf("%-11s%s\n", key, value);
    }
    return 0;
}

// A mapping for the run given in the environment hides the one kept in the machine.
void warn_if_overridden(char letter) {
    const std::string variable = std::string("KVT_DRIVE_") + letter;
    // A variable that is set but empty does not count as an override. The text goes to stderr,
    // apart from the normal output.
    if (const char* value = std::getenv(variable.c_str()); value && *value)
        std::fprintf(stderr, "kvtmachine: %s is set; while it is, %c: is %s\n", variable.c_str(),
                     letter, value);
}

// Returns the exit status: 0 when done, 1 when a group could not be removed, 2 for wrong
// arguments. A PlatformError passes through to main.
int run(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command.empty()) return show();
    if (command == "map" || command == "unmap") {
        // argc counts the program's own name too: "map D: DIR" makes 4, "unmap D:" makes 3.
        const int wanted = command == "map" ? 4 : 3;
        if (argc != wanted)
            return usage_error(command == "map" ? "map takes a drive and a directory: map D: DIR"
                                                : "unmap takes a drive: unmap D:");
        const auto letter = drive_letter(argv[2]);
        if (!letter) return usage_error(std::string(argv[2]) + ": not a drive (A: to Z:)");
        if (command == "map") {
            kvt::map_drive(*letter, argv[3]);
            std::error_code ec;
            // The directory is asked back from the drive instead of echoing the argument, so a
            // relative DIR is shown as a full path with its links resolved.
            std::printf("drive %c:  %s\n", *letter,
                        std::filesystem::canonical(*kvt::drive_root(*letter), ec).c_str());
        } else {
            kvt::unmap_drive(*letter);
        }
        // Comes after the change because the mapping is kept either way; the user only learns that
        // it has no effect while the variable is set.
        warn_if_overridden(*letter);
        return 0;
    }
    if (command == "remove-group") {
        if (argc != 3) return usage_error("remove-group takes the group's name");
        auto store = kvt::progman::GroupStore::from_environment();
        // The store reports failure by its return value and last_error(), not by a PlatformError,
        // so this path prints its own message.
        if (!store.remove_group(argv[2])) {
            std::fprintf(stderr, "kvtmachine: %s\n", store.last_error().c_str());
            return 1;
        }
        return 0;
    }
    return usage_error(std::string(command) + ": not a command");
}

}  // namespace

// Help, version and unknown commands are settled before the machine is touched, so asking for help
// or mistyping a command sets nothing up.
int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "-h" || first == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("kvtmachine (KVT support programs) %s\n", KVT_VERSION);
        return 0;
    }
    if (!first.empty() && first != "map" && first != "unmap" && first != "remove-group")
        return usage_error(std::string(first) + ": not a command (map, unmap, remove-group)");
    // Covers both the set-up and the command: a PlatformError from either becomes one line on
    // stderr and status 1.
    try {
        kvt::reset_machine();
        // The show needs the machine; so do the links (dosdevices/), and the group's entries may
        // lead into it. A removal of a group makes nothing.
        if (first != "remove-group") kvt::ensure_default_machine();
        return run(argc, argv);
    } catch (const kvt::PlatformError& e) {
        std::fprintf(stderr, "kvtmachine: %s\n", e.what());
        return 1;
    }
}
