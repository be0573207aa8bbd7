/*
 * Turns a client's execute string into changes in the group store. execute() parses the string and
 * hands its commands in turn to run(), which refuses by filling in the outcome's error. The
 * current group and the list of groups whose menus are unwritten outlast each call, so AddItem can
 * arrive in a later string than its CreateGroup. Menus wait on that list until the next
 * CreateGroup, an ExitProgman or a direct write_menus() call, by which time the group's items have
 * been added.
 */
#include <kvt/progman/progman_commands.h>

namespace kvt::progman {

namespace {

bool is_number(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

ProgmanCommands::Outcome ProgmanCommands::execute(std::string_view text) {
    Outcome outcome;
    ParsedExecute parsed = parse_execute(text);
    if (!parsed.ok) {
        outcome.error =
            "syntax error at " + std::to_string(parsed.error_offset) + ": " + parsed.error;
        return outcome;
    }
    for (const auto& command : parsed.commands) {
        // A refusal undoes nothing: if the second command fails, the group made by the first
        // stays.
        if (!run(command, outcome)) return outcome;
        if (outcome.exit_requested) break;
    }
    outcome.accepted = true;
    return outcome;
}

bool ProgmanCommands::write_menus(std::string* error) {
    while (!unwritten_menus_.empty()) {
        // A name leaves the list only once its menu is written, so after a failure the next call
        // tries it again.
        if (!store_.write_menu(unwritten_menus_.back())) {
            if (error) *error = store_.last_error();
            return false;
        }
        unwritten_menus_.pop_back();
    }
    return true;
}

bool ProgmanCommands::run(const DdeCommand& command, Outcome& outcome) {
    const auto& args = command.args;
    auto refuse = [&](std::string why) {
        outcome.error = command.name + ": " + std::move(why);
        return false;
    };
    if (same_command_name(command.name, "CreateGroup")) {
        if (args.empty() || args.size() > 2) return refuse("takes a name and an optional file");
        std::string error;
        if (!write_menus(&error)) return refuse(error);
        if (!store_.create_group(args[0], false)) return refuse(store_.last_error());
        current_group_ = args[0];
        unwritten_menus_.push_back(args[0]);
        return true;
    }
    if (same_command_name(command.name, "AddItem")) {
        if (args.empty() || args.size() > 10) return refuse("takes from 1 to 10 arguments");
        if (current_group_.empty()) return refuse("no group has been created");
        std::string_view title = args.size() > 1 ? std::string_view(args[1]) : std::string_view();
        if (!store_.add_entry(current_group_, args[0], title)) return refuse(store_.last_error());
        return true;
    }
    if (same_command_name(command.name, "ExitProgman")) {
        if (args.size() > 1 || (args.size() == 1 && !is_number(args[0])))
            return refuse("takes one number");
        // Set before the menus are written, so the caller learns of the exit even when that write
        // fails and the command is refused.
        outcome.exit_requested = true;
        std::string error;
        return write_menus(&error) || refuse(error);
    }
    return refuse("unknown command");
}

}  // namespace kvt::progman
