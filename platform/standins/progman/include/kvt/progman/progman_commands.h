// Carrying out the execute strings that a client sends to Program Manager.
//
//   [CreateGroup(name[,group file])]   makes the group (or keeps it) and makes it current
//   [AddItem(command line[,title[,icon path[,icon index[,x,y[,work dir[,hot key[,minimized
//           [,separate]]]]]]]])]            adds an item to the current group
//   [ExitProgman(save)]                 asks Program Manager to end
//
// Icons, positions, working directories and hot keys mean nothing to a desktop menu and are
// accepted without effect. A group's menu is written after its items' entries, once the
// client is done (ExitProgman, the end of the conversation, or another group created), so
// that a run cut short never leaves a menu naming an entry that was not yet written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kvt/progman/dde_command.h>
#include <kvt/progman/group_store.h>

namespace kvt::progman {

class ProgmanCommands {
  public:
    explicit ProgmanCommands(GroupStore& store) : store_(store) {}
    ~ProgmanCommands() { write_menus(); }
    ProgmanCommands(const ProgmanCommands&) = delete;
    ProgmanCommands& operator=(const ProgmanCommands&) = delete;

    struct Outcome {
        bool accepted = false;        // every command was understood and carried out
        bool exit_requested = false;  // an ExitProgman was carried out
        std::string error;            // why not, when not accepted
    };

    // Parses the whole string first (a syntax error refuses it before anything is done), then
    // carries out the commands in order and stops at the first that fails. ExitProgman ends
    // the string: what follows it is not carried out.
    Outcome execute(std::string_view text);

    const std::string& current_group() const { return current_group_; }

    // Writes the menus of the groups changed since they were last written. False (with
    // `error`) when one cannot be written.
    bool write_menus(std::string* error = nullptr);

  private:
    bool run(const DdeCommand& command, Outcome& outcome);

    GroupStore& store_;
    std::string current_group_;
    std::vector<std::string> unwritten_menus_;
};

}  // namespace kvt::progman
