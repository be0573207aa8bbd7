// What a desktop entry runs for a Program Manager item.
//
// An item names a Windows program by its DOS command line. The system's own programs have
// Linux versions and start those; any other program cannot run here, and its entry starts our
// small launcher that tells the user so, naming the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::progman {

// The launcher that reports a Windows program that cannot run.
inline constexpr std::string_view unsupported_launcher = "kvt-unsupported";

// Finds our programs: beside the running program first, then on PATH. Only absolute
// directories are searched: a relative one (".", an empty entry) means wherever the program
// happened to be started, which is not where a desktop entry will run.
class ProgramFinder {
  public:
    explicit ProgramFinder(std::vector<std::filesystem::path> dirs);
    static ProgramFinder from_environment();

    // The first executable regular file called `name` in the directories, if any.
    std::optional<std::filesystem::path> find(std::string_view name) const;
    const std::vector<std::filesystem::path>& dirs() const { return dirs_; }

  private:
    std::vector<std::filesystem::path> dirs_;
};

// The program part of a DOS command line: the quoted text when the line starts with a quote;
// otherwise the shortest run of words that ends in ".EXE", ".COM", ".BAT" or ".PIF" (so
// "D:\MY DIR\ORBANEX.EXE" is one program, as Windows reads an unquoted path with blanks),
// or the first word when no run does.
std::string_view program_of(std::string_view command_line);

// The name of our program that stands for the Windows program `dos_program` (a DOS path or a
// bare name, with or without ".EXE", in any case): "orbanex" for ORBANEX.EXE, "kvtsetup" for
// KVTSETUP.EXE; nothing for anything else.
std::optional<std::string> our_program_for(std::string_view dos_program);

struct ItemLaunch {
    std::vector<std::string> argv;  // argv[0] is the program to start
    bool ours = false;              // one of our programs rather than the launcher
    bool terminal = false;          // our programs are interactive and need a terminal
};

// The start of the item with the DOS command line `command_line`. A program of ours, or the
// launcher, is named by the absolute path where `finder` finds it; nothing when it finds none,
// with `missing` set to the name looked for. When `kvt_home` is not empty our programs are
// started with KVT_HOME set to it, so that they see the machine that the item was installed on.
std::optional<ItemLaunch> launch_for(std::string_view command_line, const ProgramFinder& finder,
                                     const std::string& kvt_home, std::string* missing = nullptr);

}  // namespace kvt::progman
