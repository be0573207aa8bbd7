// The command language of Program Manager's DDE execute strings.
//
// One execute carries one or more commands, each in square brackets:
//   [creategroup(Vortane)][additem(C:\VORTANE\VORTANE.EXE,"Vortane Charts",,0)]
// Command names are matched without regard to case; an argument may be quoted, and a quoted
// argument keeps commas, parentheses and brackets; blanks around arguments and between commands
// are ignored.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::progman {

struct DdeCommand {
    std::string name;               // as written; compare with same_command_name()
    std::vector<std::string> args;  // unquoted and trimmed; an empty argument stays as ""
    friend bool operator==(const DdeCommand&, const DdeCommand&) = default;
};

struct ParsedExecute {
    bool ok = false;
    std::vector<DdeCommand> commands;  // every command, when ok
    std::size_t error_offset = 0;      // where the text stopped making sense, when not ok
    std::string error;                 // what was wrong there
};

// Reads a whole execute string. A string with a syntax error anywhere, or with no command at
// all, is refused as a whole, so that a half-understood request changes nothing.
ParsedExecute parse_execute(std::string_view text);

bool same_command_name(std::string_view a, std::string_view b);

}  // namespace kvt::progman
