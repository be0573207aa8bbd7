/*
 * Turns what the user types or picks in the file selection into names a conversion can open. A
 * wildcard text is split into directory and pattern, while other text becomes upper-case names
 * with a default extension, which are then checked against the directory they were found in. The
 * functions keep no state, so the caller carries pattern, extension and directories from one step
 * to the next.
 */
#include <kvt/ascii.h>
#include <kvt/conversion_ui/file_names.h>

#include <algorithm>
#include <cctype>

namespace kvt::conversion_ui {

namespace {

std::string_view without_trailing_separator(std::string_view dir) {
    // A drive root keeps its separator, since "C:" would mean the drive's current directory:
    // "C:\OTHER\" becomes "C:\OTHER", but "C:\" stays.
    while (dir.size() > 1 && dir.back() == '\\' && !(dir.size() == 3 && dir[1] == ':'))
        dir.remove_suffix(1);
    return dir;
}

}  // namespace

bool has_wildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

PatternEntry split_pattern_entry(std::string_view text) {
    PatternEntry entry;
    auto sep = text.find_last_of(":\\");
    if (sep != std::string_view::npos) {
        entry.directory = std::string(text.substr(0, sep + 1));
        text.remove_prefix(sep + 1);
    }
    entry.pattern = std::string(text.substr(0, max_file_pattern));
    // For "C:\DATA\*.txt" the directory is "C:\DATA\", the pattern "*.txt" and the new default
    // extension ".txt"; "*.*" sets none.
    auto dot = entry.pattern.find('.');
    if (dot != std::string::npos && !has_wildcard(std::string_view(entry.pattern).substr(dot)))
        entry.default_extension = entry.pattern.substr(dot);
    return entry;
}

std::string accepted_name(std::string_view name, std::string_view extension) {
    std::string out(name);
    if (!out.empty() && out.find('.') == std::string::npos) out += extension;
    // Upper-casing follows the extension, so "prices" with ".prg" gives "PRICES.PRG".
    out = ascii::upper(out);
    if (out.size() > max_name_text) out.resize(max_name_text);
    return out;
}

AcceptedNames accept_names(std::string_view typed, const std::vector<std::string>& selected_items,
                           std::string_view extension) {
    AcceptedNames result;
    if (selected_items.empty()) {
        result.names.push_back(accepted_name(typed, extension));
        return result;
    }
    std::size_t kept = std::min(selected_items.size(), name_slots);
    for (std::size_t i = 0; i < kept; ++i)
        result.names.push_back(accepted_name(selected_items[i], extension));
    result.dropped = selected_items.size() - kept;
    return result;
}

QualifiedName qualify_name(std::string_view name, std::string_view listed,
                           std::string_view data_directory) {
    const bool own_place = (name.size() >= 2 && name[1] == ':') ||
                           (!name.empty() && name.front() == '\\') ||
                           name.find('\\') != std::string_view::npos;
    listed = without_trailing_separator(listed);
    if (own_place || name.empty() || listed.empty() ||
        ascii::iequal(listed, without_trailing_separator(data_directory)))
        return {std::string(name), true};
    // "A.PRG" listed in "C:\OTHER" becomes "C:\OTHER\A.PRG"; a root already ends in its separator
    // and gets no second one.
    std::string full(listed);
    if (full.back() != '\\') full += '\\';
    full += name;
    if (full.size() > max_path_text) return {std::string(name), false};
    return {full, true};
}

}  // namespace kvt::conversion_ui
