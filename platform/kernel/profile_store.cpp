#include "profile_store.h"

#include <kvt/replacement_file.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace kvt::detail {

namespace {

constexpr mode_t owner_only = 0600;
constexpr int link_limit = 40;  // as the host's own path walk allows

// An exclusive advisory lock, released when the object goes.
class FileLock {
  public:
    explicit FileLock(const fs::path& lock_path) {
        fd_ = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, owner_only);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    int error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

std::string temporary_prefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

bool is_our_temporary(std::string_view name, const std::string& prefix) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

// Only while the lock is held: every writer makes its temporary under the lock, so any found
// now belongs to a writer that was killed between making it and renaming it.
void remove_stale_temporaries(const fs::path& target) {
    const std::string prefix = temporary_prefix(target);
    host::remove_stale_temporaries(target.parent_path(), [&](std::string_view name) {
        return is_our_temporary(name, prefix);
    });
}

// The bytes of an existing file, nothing for a missing one; errno in `error` when it exists
// but cannot be read (then nothing may be written over it).
std::optional<std::string> read_existing(const fs::path& path, int* error) {
    *error = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) *error = errno;
        return std::nullopt;
    }
    std::string bytes;
    char chunk[8192];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) *error = errno;
        if (n <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

int replace_file(const fs::path& target, const std::string& bytes) {
    host::ReplacementFile temp(target.parent_path(), temporary_prefix(target), owner_only);
    int error = temp.error();
    if (error == 0) error = temp.set_mode(owner_only);
    if (error == 0) error = temp.write_all(bytes);
    if (error == 0) error = temp.sync();
    if (error == 0) error = temp.commit(target);
    return error;
}

}  // namespace

fs::path profile_target(const fs::path& path) {
    fs::path p = path;
    for (int hops = 0; hops < link_limit; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        fs::path next = fs::read_symlink(p, ec);
        if (ec) return p;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return p;  // a loop of links: opening it fails as it should
}

std::string read_profile_bytes(const fs::path& path) {
    int error = 0;
    return read_existing(path, &error).value_or(std::string());
}

int edit_profile_file(const fs::path& path,
                      const std::function<std::string(const std::string&)>& edit) {
    const fs::path target = profile_target(path);
    FileLock lock(target.parent_path() / (temporary_prefix(target) + "lock"));

    int error = 0;
    const std::optional<std::string> old = read_existing(target, &error);
    if (error != 0) return error;
    const std::string bytes = edit(old.value_or(std::string()));

    if (old && bytes == *old) {
        // Nothing to write; a profile made readable by others (a copy that kept its source's
        // mode) is made owner-only all the same.
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0 && (st.st_mode & 07777) != owner_only)
            ::chmod(target.c_str(), owner_only);
        if (lock.error() == 0) remove_stale_temporaries(target);
        return 0;
    }
    if (!old && bytes.empty()) return 0;  // nothing to remove from a file that is not there
    if (lock.error() != 0) return lock.error();
    remove_stale_temporaries(target);
    return replace_file(target, bytes);
}

}  // namespace kvt::detail
