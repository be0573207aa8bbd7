// Replacement files: a locked temporary beside the final name, renamed over it when whole.
#include <kvt/replacement_file.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace kvt::host {

namespace {

constexpr int make_attempts = 100;

std::string random_suffix() {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix) c = letters[pick(generator)];
    return suffix;
}

// Whether the descriptor `fd`, locked by us, is still the file at `path`. A sweep may have taken
// the name between our open and our lock.
bool still_named(int fd, const fs::path& path) {
    struct stat by_fd {
    }, by_name{};
    return ::fstat(fd, &by_fd) == 0 && ::lstat(path.c_str(), &by_name) == 0 &&
           by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

}  // namespace

ReplacementFile::ReplacementFile(const fs::path& directory, std::string_view prefix,
                                 mode_t create_mode) {
    error_ = EAGAIN;  // every name made was taken by a sweep before it could be locked
    for (int attempt = 0; attempt < make_attempts; ++attempt) {
        fs::path path = directory / (std::string(prefix) + random_suffix());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error_ = errno;
            return;
        }
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked == 0 && still_named(fd, path)) {
            fd_ = fd;
            error_ = 0;
            path_ = std::move(path);
            return;
        }
        const int lock_error = errno;
        ::close(fd);
        if (locked != 0) {
            ::unlink(path.c_str());
            error_ = lock_error;
            return;
        }
    }
}

ReplacementFile::~ReplacementFile() {
    discard();
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(other.fd_),
      lock_fd_(other.lock_fd_),
      error_(other.error_),
      path_(std::move(other.path_)) {
    other.fd_ = -1;
    other.lock_fd_ = -1;
    other.path_.clear();  // a moved-from path need not be empty, and its owner would remove it
}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = other.fd_;
        lock_fd_ = other.lock_fd_;
        error_ = other.error_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
        other.lock_fd_ = -1;
        other.path_.clear();
    }
    return *this;
}

int ReplacementFile::set_mode(mode_t mode) {
    return ::fchmod(fd_, mode & 07777) == 0 ? 0 : errno;
}

int ReplacementFile::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int ReplacementFile::sync() {
    return ::fsync(fd_) == 0 ? 0 : errno;
}

int ReplacementFile::close_keeping_lock() {
    if (fd_ < 0) return EBADF;
    lock_fd_ = ::dup(fd_);
    const int error = lock_fd_ < 0 ? errno : ::close(fd_) == 0 ? 0 : errno;
    if (lock_fd_ < 0) ::close(fd_);
    fd_ = -1;
    if (error != 0) release();
    return error;
}

int ReplacementFile::rename_over(const fs::path& final_path) {
    if (lock_fd_ < 0) return EBADF;
    const int error = ::rename(path_.c_str(), final_path.c_str()) == 0 ? 0 : errno;
    if (error == 0) {
        ::close(lock_fd_);
        lock_fd_ = -1;
    } else {
        release();
    }
    return error;
}

int ReplacementFile::commit(const fs::path& final_path) {
    const int error = close_keeping_lock();
    return error != 0 ? error : rename_over(final_path);
}

void ReplacementFile::discard() {
    const int fd = fd_;
    fd_ = -1;
    release();
    if (fd >= 0) ::close(fd);
}

void ReplacementFile::discard_closed() {
    fd_ = -1;
    release();
}

// Removes the temporary while it is still locked, then lets the lock go.
void ReplacementFile::release() {
    if (!path_.empty()) ::unlink(path_.c_str());
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = -1;
    path_.clear();
}

int remove_stale_temporaries(const fs::path& directory,
                             const std::function<bool(std::string_view)>& is_temporary,
                             const std::function<void(const fs::path&)>& removed) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!is_temporary(name)) continue;
        const fs::path path = directory / std::string(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // The lock is free only when the writer has gone; it is ours now, so no writer can be
        // handed this file while it is removed.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            still_named(fd, path) && ::unlink(path.c_str()) == 0) {
            if (removed) removed(path);
            ++count;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return count;
}

}  // namespace kvt::host
