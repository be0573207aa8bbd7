// --help and --version of the window programs, answered before anything else starts: both
// print to standard output and need neither a terminal nor a machine.
#pragma once

#include <optional>
#include <string_view>

namespace kvt {

struct ProgramHelp {
    std::string_view command;   // "orbanex"
    std::string_view summary;   // what the program does, a paragraph
    std::string_view settings;  // the program's own environment settings, one "  NAME  text" a line
};

// The exit status when argv[1] is --help, -h or --version (after printing the answer); nothing
// otherwise, and the program runs.
std::optional<int> answer_program_options(int argc, char** argv, const ProgramHelp& help);

}  // namespace kvt
