// Where a Linux desktop looks for the menus and entries of the current user.
#pragma once

#include <filesystem>

namespace kvt::progman {

struct DesktopPaths {
    std::filesystem::path menus;         // $XDG_CONFIG_HOME/menus/applications-merged
    std::filesystem::path directories;   // $XDG_DATA_HOME/desktop-directories
    std::filesystem::path applications;  // $XDG_DATA_HOME/applications
    std::filesystem::path icons;         // $XDG_DATA_HOME/icons/hicolor/scalable/apps

    static DesktopPaths under(const std::filesystem::path& config_home,
                              const std::filesystem::path& data_home);
    // XDG_CONFIG_HOME (else ~/.config) and XDG_DATA_HOME (else ~/.local/share); a relative
    // value is ignored, as the base directory rules say.
    static DesktopPaths from_environment();
};

}  // namespace kvt::progman
