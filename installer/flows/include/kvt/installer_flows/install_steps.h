// The parts of the installation that stand on their own: finding the Signal receiver's files,
// planning the directories, choosing the feed library and building the program group.
#pragma once

#include <kvt/installer_config/settings.h>

#include <kvt/user.h>

#include <string>
#include <string_view>
#include <vector>

namespace kvt::installer {

// The receiver program of this length is version 2.2, whose configuration holds the password.
constexpr long signal_v22_length = 48356;

// Looks for SIGNAL\SIGNAL.HEX on the drives C to R, in order, and stops at the first drive
// that has it: of version 2.2, the password is taken from SIGNAL.CFG beside it (a file too
// short to hold it leaves the password as it was); of any other, the user is warned.
void signal_search(Settings& settings);

// Makes every row a full path: row 1 is the product directory as answered; rows 2, 5 and 6
// lie under it; any other row without a drive takes `defaultdrive` in front. With
// `use_current`, or for a row that names its drive, the row stays as it is.
void plan_directories(Settings& settings, bool use_current);

// The library on the last disk for the chosen feed; it is always installed as feedsig.dll.
const char* feed_library(std::string_view feed);

struct GroupItem {
    std::string path;
    std::string title;
};

// The items of the "Vortane" group for product directory `product_dir`. `first_install`: the
// product was not installed before this run; `ini_kept`: the user kept the current KVT.INI.
std::vector<GroupItem> group_items(std::string_view product_dir, bool first_install, bool ini_kept);

// The execute commands that make the group, in order: the group, one per item, the exit. Every
// argument is quoted, so a directory with a comma, a parenthesis or a blank reaches Program
// Manager whole.
std::vector<std::string> group_commands(const std::vector<GroupItem>& items);

struct GroupResult {
    bool created = false;                   // Program Manager was reached and made the group
    std::vector<std::string> failed_items;  // titles of the items it refused
};

// Sends the group's commands to Program Manager (starting it when needed).
GroupResult create_program_group(const std::vector<GroupItem>& items);

// "Installation Complete - Group Items Not Created: Setup, Data Manager".
std::string group_items_error_text(const std::vector<std::string>& titles);

}  // namespace kvt::installer
