#include <kvt/progman/atomic_file.h>

#include <kvt/replacement_file.h>

#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace kvt::progman {

namespace {

bool fail(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    return false;
}

// The temporaries that killed writers leave beside our files: ".kvt-*.XXXXXX" (the names of our
// files start with "kvt-").
bool is_desktop_temporary(std::string_view name) {
    return name.starts_with(".kvt-") && name.size() >= 13 && name[name.size() - 7] == '.';
}

}  // namespace

bool write_file_atomically(const fs::path& path, std::string_view bytes, std::string* error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail(error, "cannot make " + path.parent_path().string(), ec.value());

    // The temporary name starts with a dot and ends in random letters, so neither a menu nor a
    // desktop-entry scan takes it for one of ours.
    host::ReplacementFile temp(path.parent_path(), "." + path.filename().string() + ".", 0600);
    if (!temp.is_open())
        return fail(error, "cannot create a file in " + path.parent_path().string(), temp.error());
    host::remove_stale_temporaries(path.parent_path(), is_desktop_temporary);

    const std::string name = temp.path().string();
    if (int err = temp.write_all(bytes)) return fail(error, "cannot write " + name, err);
    if (int err = temp.set_mode(0644)) return fail(error, "cannot set the mode of " + name, err);
    if (int err = temp.sync()) return fail(error, "cannot flush " + name, err);
    if (int err = temp.close_keeping_lock()) return fail(error, "cannot close " + name, err);
    if (int err = temp.rename_over(path))
        return fail(error, "cannot replace " + path.string(), err);
    return true;
}

}  // namespace kvt::progman
