// Carrying out the execute strings that a client sends to Program Manager.
//
//   [CreateGroup(name[,group file])]   makes the group (or keeps it) and makes it current
//   [AddItem(command line[,title[,icon path[,icon index[,x,y[,work dir[,hot key[,minimized
//           [,separate]]]]]]]])]            adds an item to the current group
//   [ExitProgman(save)]                 asks Program Manager to end
//
// Icons, positions, working directories and hot keys mean nothing to a desktop menu and are
// accepted without effect.
#pragma once

#include <string>
#include <string_view>

#include "progman/dde_command.h"
#include "progman/group_store.h"

namespace kvt::progman {

class ProgmanCommands {
  public:
    explicit ProgmanCommands(GroupStore& store) : store_(store) {}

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

  private:
    bool run(const DdeCommand& command, Outcome& outcome);

    GroupStore& store_;
    std::string current_group_;
};

}  // namespace kvt::progman
