// Small helpers for the DOS names the engine builds.
#pragma once

#include <kvt/kernel.h>

#include <string>
#include <string_view>

namespace kvt::conversion {

// The directory part of a name, with its separator ("E:\DATA\F1.DAT" gives "E:\DATA\"); empty
// for a bare name.
std::string_view directory_part(std::string_view name);

// `name` inside `directory` unless it carries its own drive or root.
std::string join_dos_path(std::string_view directory, std::string_view name);

// The text of the data directory as the engine uses it: at most 59 characters, without the
// trailing separator (the root "C:\" keeps its own).
std::string clip_directory(std::string_view directory);

// Makes `directory` (and its drive) current; an empty text leaves the current drive's root
// current, as changing to "\*.*" would. Returns 0 or a DOS error code.
int make_current_directory(std::string_view directory);

// True when the file exists (no search along a path: `name` is taken as it stands).
bool dos_file_exists(std::string_view name);

}  // namespace kvt::conversion
