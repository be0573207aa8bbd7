#include <kvt/progman/atomic_file.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace kvt::progman {

namespace {

bool fail(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    return false;
}

// Removes the temporaries that killed writers left beside `path`: ".kvt-*.XXXXXX" (the names
// of our files start with "kvt-") that no living writer holds locked. `own` is the temporary
// of the write under way.
void remove_stale_temporaries(const fs::path& path, const std::string& own) {
    const std::string own_name = fs::path(own).filename().string();
    DIR* dir = ::opendir(path.parent_path().c_str());
    if (!dir) return;
    const int dir_fd = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!name.starts_with(".kvt-") || name.size() < 13 || name[name.size() - 7] != '.' ||
            name == own_name)
            continue;
        int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dir_fd, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

bool same_file(int fd, const std::string& name) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

bool write_file_atomically(const fs::path& path, std::string_view bytes, std::string* error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail(error, "cannot make " + path.parent_path().string(), ec.value());

    // The temporary name starts with a dot and ends in random letters, so neither a menu nor a
    // desktop-entry scan takes it for one of ours.
    // The writer keeps its temporary locked, so the next write can tell a temporary that a
    // killed writer left (and remove it) from one being written at the same moment.
    const std::string pattern =
        (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 5 && fd < 0; ++attempt) {
        temp = pattern;
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return fail(error, "cannot create a file in " + path.parent_path().string(), errno);
        // A sweep by another writer may have taken it between its making and its lock.
        if (::flock(fd, LOCK_EX) != 0 || !same_file(fd, temp)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return fail(error, "cannot lock a file in " + path.parent_path().string(), EAGAIN);
    remove_stale_temporaries(path, temp);

    auto give_up = [&](const std::string& what) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, what, err);
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return give_up("cannot write " + temp);
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, 0644) != 0) return give_up("cannot set the mode of " + temp);
    if (::fsync(fd) != 0) return give_up("cannot flush " + temp);
    // The lock lives on in a copy of the descriptor until the rename is done, so no other
    // writer takes the temporary for a stale one in between.
    const int lock = ::dup(fd);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        if (lock >= 0) ::close(lock);
        return fail(error, "cannot close " + temp, err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        if (lock >= 0) ::close(lock);
        return fail(error, "cannot replace " + path.string(), err);
    }
    if (lock >= 0) ::close(lock);
    return true;
}

}  // namespace kvt::progman
