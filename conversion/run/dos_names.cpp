/*
 * Splits, joins and shortens DOS path text, and asks the system to change directory or look for a
 * file.
 */
#include <kvt/conversion/dos_names.h>

namespace kvt::conversion {

namespace {
constexpr std::size_t max_directory_text = 59;
}

std::string_view directory_part(std::string_view name) {
    auto cut = name.find_last_of("\\/:");
    return cut == std::string_view::npos ? std::string_view{} : name.substr(0, cut + 1);
}

std::string join_dos_path(std::string_view directory, std::string_view name) {
    const bool has_drive = name.size() >= 2 && name[1] == ':';
    const bool from_root = !name.empty() && (name.front() == '\\' || name.front() == '/');
    if (has_drive || from_root || directory.empty()) return std::string(name);
    std::string path(directory);
    // No backslash follows a colon: A: and X.DAT give A:X.DAT, which stays relative to that
    // drive's current directory.
    if (path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
    path += name;
    return path;
}

std::string clip_directory(std::string_view directory) {
    std::string text(directory.substr(0, max_directory_text));
    while (text.size() > 1 && (text.back() == '\\' || text.back() == '/') &&
           !(text.size() == 3 && text[1] == ':'))
        text.pop_back();
    return text;
}

int make_current_directory(std::string_view directory) {
    std::string text = directory.empty() ? std::string("\\") : std::string(directory);
    return DOSCHDIR(text.c_str());
}

bool dos_file_exists(std::string_view name) {
    // A name with a directory part is never searched for along the path.
    auto full = full_dos_path(name);
    if (!full) return false;
    OFSTRUCT of;
    return OpenFile(full->text().c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

}  // namespace kvt::conversion
