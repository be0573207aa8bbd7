#include "usage.h"

#include <kvt/version.h>

#include <cstdio>
#include <string>

namespace kvtprice {

namespace {

std::string subcommand_names(const CLI::App& app) {
    std::string names;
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
    app.set_version_flag("--version", std::string("kvtprice (KVT support programs) ") + KVT_VERSION);
}

int report_usage_error(const CLI::App& app, const CLI::ParseError& error, int argc,
                       char** argv) {
    const CLI::App* sub = chosen(app);
    if (!sub && argc < 2) {
        std::fprintf(stderr, "kvtprice: no command given; the commands are %s.\n",
                     subcommand_names(app).c_str());
    } else if (!sub && argv[1][0] != '-') {
        std::fprintf(stderr, "kvtprice: %s: not a command; the commands are %s.\n", argv[1],
                     subcommand_names(app).c_str());
    } else {
        std::fprintf(stderr, "kvtprice: %s\n", error.what());
    }
    std::fprintf(stderr, "Try 'kvtprice%s%s --help'.\n", sub ? " " : "",
                 sub ? sub->get_name().c_str() : "");
    return 2;
}

}  // namespace kvtprice
