// Profile calls over files in the Windows directory (or at a DOS path).
#include "machine_state.h"
#include "profile_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace kvt {
namespace {

std::optional<fs::path> profile_host_path(const char* file) {
    if (!file || !*file) return std::nullopt;
    std::string_view name(file);
    if (name.find_first_of("\\/:") == std::string_view::npos)
        return host_path(std::string(windows_directory) + "\\" + std::string(name));
    return host_path(name);
}

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

detail::ProfileText load(const char* file) {
    auto path = profile_host_path(file);
    if (!path) return {};
    return detail::ProfileText(read_whole(*path));
}

// A line break inside a name or value would start a new line of the file and so smuggle in
// keys of its own: such text ends at the break.
std::string_view one_line(const char* text) {
    std::string_view s(text ? text : "");
    return s.substr(0, s.find_first_of("\r\n"));
}

// Writes the whole file to a temporary file beside it and renames that over it, so that a crash
// leaves either the old file or the new one. A new file is readable by its owner only: profiles
// hold passwords.
bool store(const fs::path& path, const std::string& bytes) {
    std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat st {};
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

int copy_out(std::string_view value, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    value = value.substr(0, value.find('\0'));
    std::size_t n = std::min<std::size_t>(value.size(), static_cast<std::size_t>(size - 1));
    std::memmove(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Names separated by NULs and ended by two, cut to the buffer as the enumeration calls do.
int copy_list(const std::vector<std::string>& names, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    int pos = 0;
    for (const auto& name : names) {
        std::string_view n = std::string_view(name).substr(0, name.find('\0'));
        if (pos + static_cast<int>(n.size()) + 2 > size) {
            int room = size - 2 - pos;
            if (room > 0) {
                std::memcpy(buffer + pos, n.data(), static_cast<std::size_t>(room));
                pos += room;
                buffer[pos++] = '\0';
            }
            buffer[pos] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + pos, n.data(), n.size());
        pos += static_cast<int>(n.size());
        buffer[pos++] = '\0';
    }
    buffer[pos] = '\0';
    return pos;
}

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                            char* buffer, int size, const char* file) {
    // The default may be the buffer itself, so take a copy before anything is written.
    std::string fallback = default_value ? default_value : "";
    auto text = load(file);
    if (!section) return copy_list(text.sections(), buffer, size);
    if (!key) return copy_list(text.keys(section), buffer, size);
    auto value = text.get(section, key);
    return copy_out(value ? *value : std::string_view(fallback), buffer, size);
}

int GetProfileString(const char* section, const char* key, const char* default_value, char* buffer,
                     int size) {
    return GetPrivateProfileString(section, key, default_value, buffer, size, "WIN.INI");
}

UINT GetPrivateProfileInt(const char* section, const char* key, int default_value, const char* file) {
    char text[32];
    if (GetPrivateProfileString(section, key, "", text, sizeof text, file) == 0)
        return static_cast<UINT>(default_value);
    long value = 0;
    const char* p = text;
    bool negative = *p == '-';
    if (negative) ++p;
    while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
    return static_cast<UINT>(negative ? -value : value);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
    if (!section) return FALSE;
    auto path = profile_host_path(file);
    if (!path) return FALSE;
    std::error_code ec;
    if (!fs::is_directory(path->parent_path(), ec)) return FALSE;
    detail::ProfileText text(read_whole(*path));
    if (!key)
        text.remove_section(one_line(section));
    else if (!value)
        text.remove_key(one_line(section), one_line(key));
    else
        text.set(one_line(section), one_line(key), one_line(value));
    return store(*path, text.bytes()) ? TRUE : FALSE;
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}

}  // namespace kvt
