// The conventions of kvtprice's command line beside its subcommands: --version, and what a usage
// error says (the problem, then where to read the usage).
#pragma once

#include <CLI/CLI.hpp>

namespace kvtprice {

// --version: "kvtprice (KVT support programs) 1.0".
void add_version_flag(CLI::App& app);

// Prints the parse error of the arguments on standard error (no command, or a word that is not
// one, named as such) with a pointer to the help of the subcommand it concerns; returns the
// exit status 2.
int report_usage_error(const CLI::App& app, const CLI::ParseError& error, int argc, char** argv);

}  // namespace kvtprice
