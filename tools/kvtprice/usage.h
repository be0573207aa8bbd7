// The conventions of kvtprice's command line beside its subcommands: --version, and what a usage
// error says (the problem, then where to read the usage).
#pragma once

#include <CLI/CLI.hpp>

#include <exception>

namespace kvtprice {

// --version: "kvtprice (KVT support programs) 1.0".
void add_version_flag(CLI::App& app);

// Prints a usage error (a parse error of the arguments, or one a subcommand found in them) on
// standard error, with a pointer to the help of the subcommand it concerns; a missing command
// or a word that is not one is named as such. Returns the exit status 2.
int report_usage_error(const CLI::App& app, const std::exception& error, int argc, char** argv);

}  // namespace kvtprice
