// Staged files: a temporary beside the final name, locked while it is written, renamed into place.
#include "machine_state.h"

#include <kvt/staged_file.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace fs = std::filesystem;

namespace kvt {

namespace {

std::string random_suffix() {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix) c = letters[pick(generator)];
    return suffix;
}

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the descriptor `fd`, locked by us, is still the file at `path`. A sweep may have taken
// the name between our open and our lock.
bool still_named(int fd, const fs::path& path) {
    struct stat by_fd {
    }, by_name{};
    return ::fstat(fd, &by_fd) == 0 && ::lstat(path.c_str(), &by_name) == 0 &&
           same_inode(by_fd, by_name);
}

// A new, locked, empty temporary in `dir` for the final name `name`; -1 when none can be made.
int make_temporary(const fs::path& dir, const std::string& name, fs::path& made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path path = dir / (std::string(staged_file_prefix) + name + "." + random_suffix());
        // 0666 less the umask: the mode the file would have had if it had been created directly.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked == 0 && still_named(fd, path)) {
            made = std::move(path);
            return fd;
        }
        ::close(fd);
        if (locked != 0) return -1;
    }
    return -1;
}

}  // namespace

StagedFile::StagedFile(std::string_view final_name, std::optional<unsigned> permissions) {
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
    final_ = resolved->host;
    int fd = make_temporary(final_.parent_path(), final_.filename().string(), temporary_);
    if (fd >= 0 && permissions && ::fchmod(fd, static_cast<mode_t>(*permissions & 07777)) != 0) {
        ::close(fd);
        ::unlink(temporary_.c_str());
        fd = -1;
    }
    if (fd < 0) {
        error_ = StagedFileError::cannot_create;
        final_.clear();
        return;
    }
    detail::note_directory_entry(temporary_, true);
    handle_ = detail::register_descriptor(fd);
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
    const int fd = detail::descriptor(handle_);
    // The rename is done while the lock is held, so that no sweep can take the temporary before
    // it has its final name; the lock lives on in a second descriptor while the first is closed,
    // since a file system that writes late (NFS) reports a failed write only at the close.
    const int locked = ::dup(fd);
    if (locked < 0) {
        discard();
        return false;
    }
    detail::forget_descriptor(handle_);
    handle_ = HFILE_ERROR;
    const bool written = ::close(fd) == 0;
    const bool renamed = written && ::rename(temporary_.c_str(), final_.c_str()) == 0;
    if (!renamed) ::unlink(temporary_.c_str());
    ::close(locked);
    detail::note_directory_entry(temporary_, false);
    if (!renamed) return false;
    detail::note_directory_entry(final_, true);
    return true;
}

void StagedFile::discard() {
    if (!is_open()) return;
    const int fd = detail::forget_descriptor(handle_);
    handle_ = HFILE_ERROR;
    ::unlink(temporary_.c_str());
    if (fd >= 0) ::close(fd);
    detail::note_directory_entry(temporary_, false);
}

int remove_stale_staged_files(std::string_view dos_directory) {
    auto host = host_path(dos_directory);
    if (!host) return 0;
    DIR* dir = ::opendir(host->c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.substr(0, staged_file_prefix.size()) != staged_file_prefix) continue;
        const fs::path path = *host / std::string(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // The lock is free only when the writer has gone; it is ours now, so no writer can be
        // handed this file while it is removed.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            still_named(fd, path) && ::unlink(path.c_str()) == 0) {
            detail::note_directory_entry(path, false);
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

}  // namespace kvt
