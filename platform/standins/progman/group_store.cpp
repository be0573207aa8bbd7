#include <kvt/progman/group_store.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <kvt/progman/atomic_file.h>
#include <kvt/progman/desktop_file_names.h>
#include <kvt/progman/desktop_text.h>
#include "family_icon.h"

namespace fs = std::filesystem;

namespace kvt::progman {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "VORTANE" for "D:\VORTANE\VORTANE.EXE /x".
std::string program_title(std::string_view command_line) {
    command_line = program_of(command_line);
    std::size_t cut = command_line.find_last_of("\\/:");
    if (cut != std::string_view::npos) command_line.remove_prefix(cut + 1);
    std::size_t dot = command_line.rfind('.');
    if (dot != std::string_view::npos && dot > 0) command_line = command_line.substr(0, dot);
    return std::string(command_line);
}

std::string settled_title(std::string_view command_line, std::string_view title) {
    std::string shown = display_text(trim(title));
    if (trim(shown).empty()) shown = display_text(program_title(command_line));
    return std::string(trim(shown));
}

}  // namespace

GroupStore GroupStore::from_environment() {
    const char* home = std::getenv("KVT_HOME");
    return GroupStore(DesktopPaths::from_environment(), ProgramFinder::from_environment(),
                      home ? home : "");
}

fs::path GroupStore::menu_file(std::string_view group) const {
    return paths_.menus / (group_file_stem(group) + ".menu");
}

fs::path GroupStore::directory_file(std::string_view group) const {
    return paths_.directories / (group_file_stem(group) + ".directory");
}

fs::path GroupStore::item_file(std::string_view group, std::string_view title) const {
    return paths_.applications / (item_file_stem(group, title) + ".desktop");
}

bool GroupStore::refuse(std::string why) {
    error_ = std::move(why);
    return false;
}

bool GroupStore::create_group(std::string_view name, bool with_menu) {
    if (trim(display_text(name)).empty()) return refuse("a group needs a name");
    return write_directory_entry(name) && (!with_menu || write_menu(name)) && write_icon();
}

bool GroupStore::add_item(std::string_view group, std::string_view command_line,
                          std::string_view title) {
    return add_entry(group, command_line, title) && write_menu(group);
}

bool GroupStore::add_entry(std::string_view group, std::string_view command_line,
                           std::string_view title) {
    if (trim(display_text(group)).empty()) return refuse("an item needs a group");
    if (trim(command_line).empty()) return refuse("an item needs a command line");
    std::string name = settled_title(command_line, title);
    if (name.empty()) return refuse("an item needs a title");

    std::string missing;
    const auto found = launch_for(command_line, finder_, kvt_home_, &missing);
    if (!found) return refuse("cannot find " + missing + " beside the running program or on PATH");
    const ItemLaunch& launch = *found;
    std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.0\n"
        "Icon=" +
        std::string(family_icon_name) +
        "\n"
        "Name=" +
        escape_value(name) +
        "\n"
        "Exec=" +
        exec_value(launch.argv) + "\n" + (launch.terminal ? "Terminal=true\n" : "Terminal=false\n");
    fs::path entry = item_file(group, name);
    if (!write_file_atomically(entry, text, &error_)) return false;
    // The group's directory entry is made too in case the group was never created.
    std::error_code ec;
    if (!fs::exists(directory_file(group), ec) && !write_directory_entry(group)) return false;
    return write_icon();
}

bool GroupStore::write_directory_entry(std::string_view group) {
    std::string text =
        "[Desktop Entry]\n"
        "Type=Directory\n"
        "Version=1.0\n"
        "Icon=" +
        std::string(family_icon_name) +
        "\n"
        "Name=" +
        escape_value(std::string(trim(display_text(group)))) + "\n";
    return write_file_atomically(directory_file(group), text, &error_);
}

bool GroupStore::write_menu(std::string_view group) {
    const std::string stem = group_file_stem(group);
    const std::string prefix = stem + "--";
    std::vector<std::string> entries;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(paths_.applications, ec)) {
        std::string file = e.path().filename().string();
        if (file.starts_with(prefix) && file.ends_with(".desktop")) entries.push_back(file);
    }
    std::sort(entries.begin(), entries.end());

    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n"
        "  <Name>Applications</Name>\n"
        "  <Menu>\n"
        "    <Name>" +
        xml_escape(stem) +
        "</Name>\n"
        "    <Directory>" +
        xml_escape(stem) +
        ".directory</Directory>\n"
        "    <Include>\n";
    for (const auto& file : entries)
        text += "      <Filename>" + xml_escape(file) + "</Filename>\n";
    text +=
        "    </Include>\n"
        "  </Menu>\n"
        "</Menu>\n";
    return write_file_atomically(menu_file(group), text, &error_);
}

fs::path GroupStore::icon_file() const {
    return paths_.icons / (std::string(family_icon_name) + ".svg");
}

// The icon is written where the desktop looks for the user's own icons, so that entries made
// by programs run from a build tree show it too; an icon already there is left alone.
bool GroupStore::write_icon() {
    std::error_code ec;
    if (fs::exists(icon_file(), ec)) return true;
    return write_file_atomically(icon_file(), std::string(family_icon_svg()), &error_);
}

bool GroupStore::remove_group(std::string_view name) {
    if (trim(display_text(name)).empty()) return refuse("a group needs a name");
    const std::string prefix = group_file_stem(name) + "--";
    std::vector<fs::path> doomed = {menu_file(name), directory_file(name)};
    std::error_code ec;
    if (!fs::exists(doomed[0], ec) && !fs::exists(doomed[1], ec))
        return refuse("there is no group " + std::string(trim(display_text(name))));
    for (const auto& e : fs::directory_iterator(paths_.applications, ec)) {
        const std::string file = e.path().filename().string();
        if (file.starts_with(prefix) && file.ends_with(".desktop")) doomed.push_back(e.path());
    }
    bool others = false;
    for (const auto& e : fs::directory_iterator(paths_.menus, ec)) {
        const std::string file = e.path().filename().string();
        others |=
            file.starts_with("kvt-") && file.ends_with(".menu") && e.path() != menu_file(name);
    }
    if (!others) doomed.push_back(icon_file());
    for (const auto& file : doomed) {
        fs::remove(file, ec);
        if (ec) return refuse("cannot remove " + file.string() + ": " + ec.message());
    }
    return true;
}

}  // namespace kvt::progman
