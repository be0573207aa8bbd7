// Files by DOS name: OpenFile and the _l* calls over host descriptors.
#include "machine_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace kvt {

using detail::machine;

namespace {

bool is_bare_name(std::string_view name) {
    return name.find_first_of("\\/:") == std::string_view::npos;
}

bool has_wildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

void fill_struct(OFSTRUCT* of, const DosPath& path, WORD error) {
    if (!of) return;
    of->cBytes = sizeof(OFSTRUCT);
    of->fFixedDisk = 1;
    of->nErrCode = error;
    std::string text = detail::upper(path.text());
    std::size_t n = std::min(text.size(), sizeof(of->szPathName) - 1);
    std::memcpy(of->szPathName, text.data(), n);
    of->szPathName[n] = '\0';
}

WORD dos_error_of_errno(int err) {
    switch (err) {
        case ENOENT:
            return dos_error::file_not_found;
        case ENOTDIR:
            return dos_error::path_not_found;
        default:
            return dos_error::access_denied;
    }
}

bool regular_file_at(const fs::path& host) {
    std::error_code ec;
    return fs::is_regular_file(host, ec);
}

// Whether a resolved name is a regular file. The lookup's lstat answers for an entry that is no
// link, and a name the lookup did not find is no file at all; otherwise the host is asked.
bool is_regular_file(const detail::HostResolution& resolved) {
    if (resolved.parent_found && !resolved.last_found) return false;
    if (resolved.have_last_stat && !S_ISLNK(resolved.last_stat.st_mode))
        return S_ISREG(resolved.last_stat.st_mode);
    return regular_file_at(resolved.host);
}

// Where a bare name is looked for: the current directory, the Windows directory, the program's
// directory, then the search path.
std::optional<DosPath> search_for(std::string_view name) {
    std::vector<std::string> dirs;
    dirs.push_back(current_directory());
    dirs.emplace_back(windows_directory);
    if (!machine().program_dir.empty()) dirs.push_back(machine().program_dir);
    for (const auto& d : machine().search_path) dirs.push_back(d);
    for (const auto& dir : dirs) {
        std::string candidate = dir;
        if (!candidate.empty() && candidate.back() != '\\' && candidate.back() != '/')
            candidate += '\\';
        candidate += name;
        auto full = full_dos_path(candidate);
        if (!full) continue;
        auto host = host_path(*full);
        if (host && regular_file_at(*host)) return full;
    }
    return std::nullopt;
}

}  // namespace

HFILE detail::register_descriptor(int fd) {
    auto& m = machine();
    HFILE handle = m.next_handle++;
    m.open_files.emplace(handle, fd);
    return handle;
}

namespace {

// Opens the regular file `host` for reading through no symbolic link below the drive's root
// `root`: each directory on the way and the file itself must be what they are named. -1 (errno
// ELOOP for a link, EINVAL for something other than a regular file) otherwise.
int open_without_links(const fs::path& root, const fs::path& host) {
    const fs::path inside = host.lexically_relative(root);
    std::vector<fs::path> parts(inside.begin(), inside.end());
    if (parts.empty()) {
        errno = EINVAL;
        return -1;
    }
    // Non-blocking, so that a FIFO under the name cannot hold the open; reads of a regular file
    // are not changed by it.
    constexpr int file_flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = -1;
    if (parts.size() == 1) {
        fd = ::open(host.c_str(), file_flags);  // the root itself may be a link: the drive
    } else {
        int dir = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t i = 0; dir >= 0 && i + 1 < parts.size(); ++i) {
            int next =
                ::openat(dir, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            int err = errno;
            ::close(dir);
            // A link to a directory is no directory here.
            errno = next < 0 && err == ENOTDIR ? ELOOP : err;
            dir = next;
        }
        if (dir < 0) return -1;
        fd = ::openat(dir, parts.back().c_str(), file_flags);
        int err = errno;
        ::close(dir);
        errno = err;
    }
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

int detail::descriptor(HFILE file) {
    auto& files = machine().open_files;
    auto it = files.find(file);
    return it == files.end() ? -1 : it->second;
}

int detail::forget_descriptor(HFILE file) {
    auto& files = machine().open_files;
    auto it = files.find(file);
    if (it == files.end()) return -1;
    const int fd = it->second;
    files.erase(it);
    return fd;
}

using detail::descriptor;
using detail::register_descriptor;

HFILE OpenFile(const char* name, OFSTRUCT* of, UINT mode) {
    if (of) *of = OFSTRUCT{};
    if (!name || !*name) {
        if (of) of->nErrCode = dos_error::file_not_found;
        return HFILE_ERROR;
    }
    std::string_view text(name);
    std::optional<DosPath> full;
    if ((mode & OF_EXIST) && is_bare_name(text) && !has_wildcard(text)) full = search_for(text);
    if (!full) full = full_dos_path(text);
    if (!full || full->components.empty()) {
        if (of) of->nErrCode = dos_error::path_not_found;
        return HFILE_ERROR;
    }
    if (mode & OF_PARSE) {
        fill_struct(of, *full, 0);
        return 0;
    }
    auto resolved = detail::resolve_host(*full);
    if (!resolved) {
        fill_struct(of, *full, dos_error::invalid_drive);
        return HFILE_ERROR;
    }
    const fs::path* host = &resolved->host;
    if (has_wildcard(full->components.back())) {
        fill_struct(of, *full, dos_error::file_not_found);
        return HFILE_ERROR;
    }

    if (mode & OF_DELETE) {
        // A name its directory does not hold cannot be unlinked: the lookup has just said so.
        if (resolved->parent_found && !resolved->last_found) {
            fill_struct(of, *full, dos_error::file_not_found);
            return HFILE_ERROR;
        }
        if (::unlink(host->c_str()) != 0) {
            fill_struct(of, *full, dos_error_of_errno(errno));
            return HFILE_ERROR;
        }
        detail::note_directory_entry(*host, false);
        fill_struct(of, *full, 0);
        return 1;
    }

    int flags = O_CLOEXEC;
    switch (mode & 0x3) {
        case OF_WRITE:
            flags |= O_WRONLY;
            break;
        case OF_READWRITE:
            flags |= O_RDWR;
            break;
        default:
            flags |= (mode & OF_CREATE) ? O_RDWR : O_RDONLY;
            break;
    }
    // Opened without waiting, so that a FIFO or a device under the name cannot hold the program
    // up before it is refused below.
    if (mode & OF_CREATE) flags |= O_CREAT | O_TRUNC | O_NONBLOCK;
    if (!(mode & OF_CREATE) && !is_regular_file(*resolved)) {
        std::error_code ec;
        fill_struct(
            of, *full,
            fs::is_directory(*host, ec) ? dos_error::access_denied : dos_error::file_not_found);
        return HFILE_ERROR;
    }
    int fd = -1;
    if ((mode & OF_NO_LINKS) && !(mode & OF_CREATE)) {
        auto root = detail::drive_root_unchecked(static_cast<char>('A' + full->drive));
        fd = root ? open_without_links(*root, *host) : -1;
        if (fd < 0 && (errno == ELOOP || errno == EINVAL)) {
            fill_struct(of, *full, dos_error::access_denied);
            return HFILE_ERROR;
        }
    } else {
        fd = ::open(host->c_str(), flags, 0666);
    }
    if (fd < 0) {
        // A file that cannot be made because its directory is missing is a path problem.
        WORD error = (errno == ENOENT && (mode & OF_CREATE)) ? dos_error::path_not_found
                                                             : dos_error_of_errno(errno);
        fill_struct(of, *full, error);
        return HFILE_ERROR;
    }
    if (mode & OF_CREATE) {
        // Only a regular file is ever written: a FIFO would hang the writer, a device would
        // take the bytes meant for a file.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            ::close(fd);
            fill_struct(of, *full, dos_error::access_denied);
            return HFILE_ERROR;
        }
        detail::note_directory_entry(*host, true);
    }
    fill_struct(of, *full, 0);
    if (mode & OF_EXIST) {
        ::close(fd);
        return machine().next_handle++;  // a handle number that is closed again at once
    }
    return register_descriptor(fd);
}

namespace detail {
long readable_before_damage(int fd, long count) {
    long& at = machine().fail_read_at;
    if (at < 0) return count;
    const off_t pos = ::lseek(fd, 0, SEEK_CUR);
    if (pos < 0 || pos + count <= at) return count;
    if (pos < at) return at - pos;
    at = -1;
    return -1;
}
}  // namespace detail

namespace testing {
void fail_read_at(long offset) {
    machine().fail_read_at = offset;
}
}  // namespace testing

UINT _lread(HFILE file, void* buffer, UINT count) {
    int fd = descriptor(file);
    if (fd < 0 || (!buffer && count)) return static_cast<UINT>(HFILE_ERROR);
    if (machine().fail_read_at >= 0) {
        const long allowed = detail::readable_before_damage(fd, count);
        if (allowed < 0) return static_cast<UINT>(HFILE_ERROR);
        if (allowed < static_cast<long>(count)) {
            // The bytes before the damage arrive; the read after them meets it.
            UINT got = _lread(file, buffer, static_cast<UINT>(allowed));
            if (got != static_cast<UINT>(allowed)) return got;
            detail::readable_before_damage(fd, 1);
            return static_cast<UINT>(HFILE_ERROR);
        }
    }
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return static_cast<UINT>(HFILE_ERROR);
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    int fd = descriptor(file);
    if (fd < 0 || (!buffer && count)) return static_cast<UINT>(HFILE_ERROR);
    const auto* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return static_cast<UINT>(HFILE_ERROR);
        }
        done += static_cast<UINT>(n);
    }
    return done;
}

long _llseek(HFILE file, long offset, int origin) {
    int fd = descriptor(file);
    if (fd < 0) return -1;
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    off_t pos = ::lseek(fd, offset, whence);
    return pos < 0 ? -1 : static_cast<long>(pos);
}

HFILE _lclose(HFILE file) {
    auto& files = machine().open_files;
    auto it = files.find(file);
    if (it == files.end()) return HFILE_ERROR;
    int rc = ::close(it->second);
    files.erase(it);
    return rc == 0 ? 0 : HFILE_ERROR;
}

long _filelength(HFILE file) {
    int fd = descriptor(file);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

}  // namespace kvt
