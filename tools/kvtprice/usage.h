// The conventions of kvtprice's command line beside its subcommands: --version, --help-all, and
// what a usage error says (the problem, then where to read the usage).
#pragma once

#include <CLI/CLI.hpp>

namespace kvtprice {

// --version, and --help-all (every subcommand's options, as the manual page shows them).
void add_standard_flags(CLI::App& app);

// Prints the parse error of the arguments on standard error (no command, or a word that is not
// one, named as such) with a pointer to the help of the subcommand it concerns; returns the
// exit status 2.
int report_usage_error(const CLI::App& app, const CLI::ParseError& error, int argc, char** argv);

}  // namespace kvtprice
