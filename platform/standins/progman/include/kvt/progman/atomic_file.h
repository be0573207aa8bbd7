// Writing a desktop file so that a menu reading it at the same moment sees the old file or the
// new one, never a half-written one: the desktop's rules (directories made, mode 0644, flushed,
// temporaries of killed writers of any of our files swept) over kvt/replacement_file.h.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kvt::progman {

// Makes the parent directories, writes `bytes` to a temporary file beside `path` (a name that a
// menu does not pick up), flushes it to disk and renames it over `path`. On failure nothing is
// left behind, `path` is as it was and `error` (when given) says why.
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                           std::string* error = nullptr);

}  // namespace kvt::progman
