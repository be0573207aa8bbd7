// Program Manager's groups as a Linux desktop shows them.
//
// A group is a submenu of the applications menu: a menu file in applications-merged that
// includes the group's entries, and a directory entry that gives the submenu its name. An item
// is a desktop entry named after its title that starts its program (see item_launch.h). Every
// file is written whole and renamed into place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <kvt/progman/desktop_paths.h>
#include <kvt/progman/item_launch.h>

namespace kvt::progman {

class GroupStore {
  public:
    GroupStore(DesktopPaths paths, ProgramFinder finder, std::string kvt_home = {})
        : paths_(std::move(paths)), finder_(std::move(finder)), kvt_home_(std::move(kvt_home)) {}
    // The desktop of the user, our programs beside the running one or on PATH, and KVT_HOME.
    static GroupStore from_environment();

    // Makes the group, or keeps it with its items when it exists. False (with last_error())
    // when the name is empty or a file cannot be written. With `with_menu` false only the
    // group's directory entry is written; the caller writes the menu later.
    bool create_group(std::string_view name, bool with_menu = true);

    // Adds the item to the group, replacing an item of the same title, and writes the group's
    // menu anew. An empty title takes the program's file name without its extension, as
    // Program Manager did. False (with last_error()) when the command line is empty, the
    // program that would start it is not found, or a file cannot be written.
    bool add_item(std::string_view group, std::string_view command_line, std::string_view title);
    // add_item without the menu: the item's entry only, for a caller that adds several items
    // and writes the menu once after the last, so that the menu never names an entry that is
    // not there yet.
    bool add_entry(std::string_view group, std::string_view command_line, std::string_view title);
    // Writes the group's menu listing every entry the group has.
    bool write_menu(std::string_view group);

    // Removes the group's menu, its directory entry and the entries of its items; the family's
    // icon goes with the last of our groups. False (with last_error()) when there is no such
    // group or a file stays.
    bool remove_group(std::string_view name);

    const std::string& last_error() const { return error_; }
    const DesktopPaths& paths() const { return paths_; }

    std::filesystem::path menu_file(std::string_view group) const;
    std::filesystem::path directory_file(std::string_view group) const;
    // The entry of an item with its title as add_item settled it.
    std::filesystem::path item_file(std::string_view group, std::string_view title) const;

  private:
    bool write_directory_entry(std::string_view group);
    bool write_icon();
    std::filesystem::path icon_file() const;
    bool refuse(std::string why);

    DesktopPaths paths_;
    ProgramFinder finder_;
    std::string kvt_home_;
    std::string error_;
};

}  // namespace kvt::progman
