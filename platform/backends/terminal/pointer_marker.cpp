#include <kvt/terminal/pointer_marker.h>

#include <algorithm>
#include <cctype>

namespace kvt::terminal {

std::u32string pointer_marker(std::string_view cursor_name, bool unicode) {
    if (cursor_name == "IDC_WAIT") return unicode ? U" \u29D7 Wait " : U" Wait ";
    std::string lower(cursor_name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("help") != std::string::npos) return U" ? Help ";
    // The standard shapes other than the hourglass tell nothing a terminal user misses; a
    // program's own cursor is its help cursor.
    if (cursor_name.empty() || cursor_name.starts_with("IDC_")) return {};
    return U" ? ";
}

}  // namespace kvt::terminal
