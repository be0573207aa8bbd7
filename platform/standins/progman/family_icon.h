// The family's icon (icons/kvt.svg), which every group and item of ours shows. It is named in
// the entries as "kvt" and found in the hicolor icon theme, where the install puts it and where
// the group store writes it for a desktop that runs the programs from a build tree.
#pragma once

#include <string_view>

namespace kvt::progman {

inline constexpr std::string_view family_icon_name = "kvt";

// The SVG text of the icon.
std::string_view family_icon_svg();

}  // namespace kvt::progman
