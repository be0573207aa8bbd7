// How a profile file is kept on the host: one writer at a time, each change one atomic
// replacement, the file readable by its owner only.
//
// A profile may be a symbolic link (a KVT.INI shared with another machine); the link stays and
// its target is what gets replaced, by a temporary file and a rename in the target's directory.
// Writers serialise on an advisory lock of a file beside the target (".NAME.lock"), taken for the
// whole read-modify-write: a lock on the profile itself would be lost with the rename that
// replaces it. Temporaries are ".NAME.XXXXXX"; one found while the lock is held was left by a
// writer that died, and is removed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kvt::detail {

// The file `path` names once every symbolic link on the way is followed (it may not exist yet).
std::filesystem::path profile_target(const std::filesystem::path& path);

// The bytes of the file, empty when it cannot be read.
std::string read_profile_bytes(const std::filesystem::path& path);

// Under the profile's lock: reads the file at `path` (after links), gives its bytes to `edit`
// and, when the result differs, replaces the file with it. The file is owner-only afterwards,
// also when nothing changed. Returns 0, or the errno that stopped the write.
int edit_profile_file(const std::filesystem::path& path,
                      const std::function<std::string(const std::string&)>& edit);

}  // namespace kvt::detail
