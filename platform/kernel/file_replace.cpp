// Files replaced whole through a temporary and a rename, and copies inside the host kernel.
#include "machine_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace kvt {

using detail::machine;

namespace {

constexpr std::string_view temporary_mark = ".kvt-";
constexpr std::size_t random_letters = 6;  // what mkostemp puts in place of XXXXXX

// ".NAME.kvt-XXXXXX": the temporaries of replacements, and nothing a disk or a user would name.
bool is_our_temporary(std::string_view name) {
    const std::size_t tail = temporary_mark.size() + random_letters;
    if (name.size() < 2 + tail || name.front() != '.') return false;
    if (name.substr(name.size() - tail, temporary_mark.size()) != temporary_mark) return false;
    for (char c : name.substr(name.size() - random_letters)) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter) return false;
    }
    return true;
}

// The first replacement made in a directory in this run clears what killed runs left there.
void sweep_killed_temporaries(const fs::path& dir) {
    auto& swept = machine().swept_directories;
    if (std::find(swept.begin(), swept.end(), dir.string()) != swept.end()) return;
    swept.push_back(dir.string());
    detail::remove_killed_replacements(dir);
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Makes and locks a fresh temporary for `target`; -1 with errno set when none can be made.
int make_temporary(const fs::path& target, std::string& temporary) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        temporary = (target.parent_path() /
                     ("." + target.filename().string() + std::string(temporary_mark) + "XXXXXX"))
                        .string();
        int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // Another process sweeping the directory may have taken it for a killed run's between
        // its making and its lock: then it is gone, and another is made.
        struct stat mine {
        }, named{};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 &&
            ::lstat(temporary.c_str(), &named) == 0 && same_file(mine, named))
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

namespace detail {
// A replacement's writer holds a lock on its temporary for as long as it lives, so a temporary
// that can be locked belongs to a process that is gone.
void remove_killed_replacements(const fs::path& dir) {
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    const int dir_fd = ::dirfd(listing);
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(listing)) {
        if (!is_our_temporary(entry->d_name)) continue;
        int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(dir_fd, entry->d_name, 0) == 0)
            stale.emplace_back(entry->d_name);
        ::close(fd);
    }
    ::closedir(listing);
    for (const auto& name : stale) detail::note_directory_entry(dir / name, false);
}

void drop_replacement(HFILE file) {
    auto& replacements = machine().replacements;
    auto it = replacements.find(file);
    if (it == replacements.end()) return;
    ::unlink(it->second.temporary.c_str());
    note_directory_entry(it->second.temporary, false);
    replacements.erase(it);
}
}  // namespace detail

HFILE open_replacement(const char* name, OFSTRUCT* of, unsigned permissions) {
    if (of) *of = OFSTRUCT{};
    auto fail = [&](WORD error) {
        if (of) of->nErrCode = error;
        return HFILE_ERROR;
    };
    auto full = name ? full_dos_path(name) : std::nullopt;
    if (!full || full->components.empty()) return fail(dos_error::path_not_found);
    auto resolved = detail::resolve_host(*full);
    if (!resolved) return fail(dos_error::invalid_drive);
    if (!resolved->parent_found) return fail(dos_error::path_not_found);
    if (resolved->last_found) {
        struct stat st = resolved->last_stat;
        if (!resolved->have_last_stat && ::lstat(resolved->host.c_str(), &st) != 0)
            return fail(dos_error::access_denied);
        if (S_ISDIR(st.st_mode)) return fail(dos_error::access_denied);
    }
    const fs::path& target = resolved->host;
    sweep_killed_temporaries(target.parent_path());

    std::string temporary;
    int fd = make_temporary(target, temporary);
    if (fd < 0)
        return fail(errno == ENOENT || errno == ENOTDIR ? dos_error::path_not_found
                                                        : dos_error::access_denied);
    if (::fchmod(fd, static_cast<mode_t>(permissions & 07777)) != 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(dos_error::access_denied);
    }
    // The directory's name cache learns of the temporary when it goes, at the commit.
    auto& m = machine();
    HFILE handle = m.next_handle++;
    m.open_files.emplace(handle, fd);
    m.replacements.emplace(handle, detail::MachineState::Replacement{temporary, target});
    if (of) {
        std::string text = detail::upper(full->text());
        std::size_t n = std::min(text.size(), sizeof(of->szPathName) - 1);
        std::memcpy(of->szPathName, text.data(), n);
    }
    return handle;
}

bool commit_replacement(HFILE file) {
    auto& m = machine();
    auto it = m.replacements.find(file);
    auto open = m.open_files.find(file);
    if (it == m.replacements.end() || open == m.open_files.end()) {
        _lclose(file);
        return false;
    }
    const auto replacement = it->second;
    m.replacements.erase(it);
    // A full disk may show only now, when the last of the data is written out. The lock stays
    // on a copy of the descriptor until the rename is done, so that no other process takes
    // the temporary for a killed run's in between.
    const int lock = ::dup(open->second);
    const bool closed = ::close(open->second) == 0;
    m.open_files.erase(open);
    bool renamed =
        closed && ::rename(replacement.temporary.c_str(), replacement.target.c_str()) == 0;
    if (renamed) {
        detail::note_directory_entry(replacement.target, true);
    } else {
        ::unlink(replacement.temporary.c_str());
        detail::note_directory_entry(replacement.temporary, false);
    }
    if (lock >= 0) ::close(lock);
    return renamed;
}

long copy_file_bytes(HFILE from, HFILE to, long count) {
    auto& files = machine().open_files;
    auto in = files.find(from), out = files.find(to);
    if (in == files.end() || out == files.end() || count < 0) return HFILE_ERROR;
    if (machine().fail_read_at >= 0) {
        count = detail::readable_before_damage(in->second, count);
        if (count < 0) return HFILE_ERROR;
    }
    for (;;) {
        ssize_t n = ::copy_file_range(in->second, nullptr, out->second, nullptr,
                                      static_cast<std::size_t>(count), 0);
        if (n >= 0) return static_cast<long>(n);
        switch (errno) {
            case EINTR:
                continue;
            case EXDEV:       // across file systems on an older host
            case EINVAL:      // a kind of file the host does not copy this way
            case EOPNOTSUPP:  // a file system that does not copy this way
            case ENOSYS:      // a host without the call
                return 0;
            default:
                return HFILE_ERROR;
        }
    }
}

}  // namespace kvt
