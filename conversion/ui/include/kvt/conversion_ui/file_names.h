// The name rules of the file selection dialog, apart from the dialog so they can be tested.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::conversion_ui {

// Names the dialog can return at once: the slots of its name block.
constexpr std::size_t name_slots = 100;
constexpr std::size_t name_slot_size = 30;  // 29 characters and the NUL
constexpr std::size_t max_name_text = name_slot_size - 1;
constexpr std::size_t max_file_pattern = 13;  // 14 characters with the NUL

bool has_wildcard(std::string_view text);

// A typed text with "*" or "?", split at its last ":" or "\": the directory part (with its
// separator; empty when there is none) and the pattern.
struct PatternEntry {
    std::string directory;
    std::string pattern;
    // The pattern's extension, from its ".", when it has no wildcard: the new default extension.
    std::optional<std::string> default_extension;
};
PatternEntry split_pattern_entry(std::string_view text);

// `name` with `extension` added when it has no "." (an empty name stays empty), in upper case.
std::string accepted_name(std::string_view name, std::string_view extension);

// What "Select" returns: the typed name in slot 0 unless list items are selected, which then
// take the slots from 0 in list order. At most name_slots names are kept; `dropped` counts the
// selected items beyond them.
struct AcceptedNames {
    std::vector<std::string> names;
    std::size_t dropped = 0;
};
AcceptedNames accept_names(std::string_view typed, const std::vector<std::string>& selected_items,
                           std::string_view extension);

// The longest path the conversions build.
constexpr std::size_t max_path_text = 119;

// A name found in the directory `listed` ("C:\OTHER") while the program will look for bare
// names in `data_directory`: the name with the directory before it, so that the file chosen is
// the file converted. Bare names of the data directory and names with their own drive or
// directory stay as they are; so do names that would make a path longer than max_path_text,
// and `fits` is then false.
struct QualifiedName {
    std::string name;
    bool fits = true;
};
QualifiedName qualify_name(std::string_view name, std::string_view listed,
                           std::string_view data_directory);

}  // namespace kvt::conversion_ui
