#include <kvt/progman/desktop_paths.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace kvt::progman {

namespace {

fs::path home_directory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

fs::path base_directory(const char* variable, const fs::path& fallback) {
    const char* value = std::getenv(variable);
    if (value && *value && fs::path(value).is_absolute()) return value;
    return home_directory() / fallback;
}

}  // namespace

DesktopPaths DesktopPaths::under(const fs::path& config_home, const fs::path& data_home) {
    return {config_home / "menus" / "applications-merged", data_home / "desktop-directories",
            data_home / "applications", data_home / "icons" / "hicolor" / "scalable" / "apps"};
}

DesktopPaths DesktopPaths::from_environment() {
    return under(base_directory("XDG_CONFIG_HOME", ".config"),
                 base_directory("XDG_DATA_HOME", fs::path(".local") / "share"));
}

}  // namespace kvt::progman
