// File names for groups and items. The names come from disks, so a file name is built from
// letters and digits only: it can hold no path separator and no "..", and it always carries our
// prefix so that it never replaces another program's menu or entry.
#pragma once

#include <string>
#include <string_view>

namespace kvt::progman {

// Lower-case ASCII letters, digits and single '-' between them, at most 40 characters. Names
// that differ only in letter case or punctuation give the same stem, as Program Manager took
// group names without regard to case; a name with no letter or digit at all gets a stem made
// from a hash of its bytes.
std::string name_stem(std::string_view name);

// "kvt-vortane" for the group "Vortane": the stem of its .menu and .directory files.
std::string group_file_stem(std::string_view group);

// "kvt-vortane--vortane-charts": the stem of an item's .desktop file. Stems never hold "--",
// so an item of one group cannot take the name of an item of another.
std::string item_file_stem(std::string_view group, std::string_view title);

}  // namespace kvt::progman
