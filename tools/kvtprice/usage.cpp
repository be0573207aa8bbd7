/*
 * Supplies the version flag and the wording of usage errors for the command line. The error report
 * looks at which subcommand was parsed and at the raw arguments to choose its text and the help
 * command it points to.
 */
#include "usage.h"

#include <kvt/version.h>

#include <cstdio>
#include <string>

namespace kvtprice {

namespace {

std::string subcommand_names(const CLI::App& app) {
    std::string names;
    // Given a filter, CLI11 searches all the declared subcommands; without one it would list only
    // those that were parsed.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (!names.empty()) names += ", ";
        names += sub->get_name();
    }
    return names;
}

// The subcommand the arguments chose, if any.
const CLI::App* chosen(const CLI::App& app) {
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        if (sub->parsed()) return sub;
    return nullptr;
}

}  // namespace

void add_version_flag(CLI::App& app) {
    app.set_version_flag("--version",
                         std::string("kvtprice (KVT support programs) ") + KVT_VERSION);
}

int report_usage_error(const CLI::App& app, const std::exception& error, int argc, char** argv) {
    const CLI::App* sub = chosen(app);
    std::string what = error.what();
    // The argc test comes first so that argv[1] exists when the next branch reads it. A first
    // argument such as --bogus matches neither branch and keeps the parser's own text, while a
    // word such as foo gives "foo: not a command" with the list of names.
    if (!sub && argc < 2)
        what = "no command given (" + subcommand_names(app) + ")";
    else if (!sub && argv[1][0] != '-')
        what = std::string(argv[1]) + ": not a command (" + subcommand_names(app) + ")";
    const std::string help = sub ? "kvtprice " + sub->get_name() + " --help" : "kvtprice --help";
    std::fprintf(stderr, "kvtprice: %s; see '%s'\n", what.c_str(), help.c_str());
    return 2;
}

}  // namespace kvtprice
