// Staged files: a temporary beside the final name, locked while it is written, renamed into place
// (kvt/replacement_file.h); this file adds the DOS names, the handle and the kernel's listings.
#include "machine_state.h"
#include "profile_store.h"

#include <kvt/staged_file.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace kvt {

StagedFile::StagedFile(std::string_view final_name, std::optional<unsigned> permissions,
                       LinkAtName link) {
    auto full = full_dos_path(final_name);
    auto resolved = full && !full->components.empty() ? detail::resolve_host(*full) : std::nullopt;
    if (!resolved || !resolved->parent_found) {
        error_ = StagedFileError::invalid_path;
        return;
    }
    if (resolved->last_found) {
        // What the name leads to decides; a dangling link is no file and is simply replaced.
        struct stat st {};
        if (::stat(resolved->host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error_ = StagedFileError::not_a_regular_file;
            return;
        }
    }
    final_ =
        link == LinkAtName::write_through ? detail::profile_target(resolved->host) : resolved->host;
    // 0666 less the umask: the mode the file would have had if it had been created directly.
    temporary_ = host::ReplacementFile(
        final_.parent_path(), std::string(staged_file_prefix) + final_.filename().string() + ".",
        0666);
    if (temporary_.is_open() && permissions && temporary_.set_mode(*permissions) != 0)
        temporary_.discard();
    if (!temporary_.is_open()) {
        error_ = StagedFileError::cannot_create;
        final_.clear();
        return;
    }
    detail::note_directory_entry(temporary_.path(), true);
    handle_ = detail::register_descriptor(temporary_.descriptor());
}

StagedFile::~StagedFile() {
    discard();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : handle_(other.handle_),
      error_(other.error_),
      temporary_(std::move(other.temporary_)),
      final_(std::move(other.final_)) {
    other.handle_ = HFILE_ERROR;
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        discard();
        handle_ = other.handle_;
        error_ = other.error_;
        temporary_ = std::move(other.temporary_);
        final_ = std::move(other.final_);
        other.handle_ = HFILE_ERROR;
    }
    return *this;
}

bool StagedFile::commit() {
    if (!is_open()) return false;
    const fs::path temporary = temporary_.path();
    const bool still_open = detail::forget_descriptor(handle_) >= 0;
    handle_ = HFILE_ERROR;
    if (!still_open) temporary_.discard_closed();  // closed behind our back: nothing to rename
    const bool renamed = still_open && temporary_.commit(final_) == 0;
    detail::note_directory_entry(temporary, false);
    if (!renamed) return false;
    detail::note_directory_entry(final_, true);
    return true;
}

void StagedFile::discard() {
    if (!is_open()) return;
    const fs::path temporary = temporary_.path();
    const bool still_open = detail::forget_descriptor(handle_) >= 0;
    handle_ = HFILE_ERROR;
    if (still_open)
        temporary_.discard();
    else
        temporary_.discard_closed();
    detail::note_directory_entry(temporary, false);
}

int remove_stale_staged_files(std::string_view dos_directory) {
    auto host = host_path(dos_directory);
    if (!host) return 0;
    return host::remove_stale_temporaries(
        *host,
        [](std::string_view name) {
            return name.substr(0, staged_file_prefix.size()) == staged_file_prefix;
        },
        [](const fs::path& path) { detail::note_directory_entry(path, false); });
}

}  // namespace kvt
