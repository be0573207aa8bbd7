// DOS paths over host directories: parsing, case-insensitive lookup, directory listings and the
// DOS drive and directory services.
#include "machine_state.h"

#include <kvt/staged_file.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace kvt {

using detail::iequal;
using detail::machine;
using detail::upper;

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Characters DOS never allows in a name. Wildcards are let through: listings take patterns, and
// a name with a wildcard simply matches no file when it is opened.
bool valid_component(std::string_view name) {
    for (unsigned char c : name) {
        if (c < 0x20 || c == '"' || c == '<' || c == '>' || c == '|' || c == ':') return false;
    }
    return true;
}

int drive_of_letter(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

// Names of a directory by their upper-case form, as long as the directory's change time says
// the listing still holds. Without it every lookup of a name that is not spelled exactly as on
// disk (every file about to be created) would read the whole directory, and filling a
// directory with n files would read n * n entries.
struct DirectoryNames {
    struct timespec changed {};
    std::unordered_map<std::string, std::string> by_upper;
};

std::unordered_map<std::string, DirectoryNames>& directory_names() {
    static std::unordered_map<std::string, DirectoryNames> cache;
    return cache;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

const DirectoryNames* names_of(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    auto& cache = directory_names();
    auto it = cache.find(dir.string());
    if (it != cache.end() && same_time(it->second.changed, st.st_mtim)) return &it->second;
    DirectoryNames names;
    names.changed = st.st_mtim;
    std::error_code ec;
    fs::directory_iterator entries(dir, ec), end;
    if (ec) return nullptr;
    for (; entries != end; entries.increment(ec)) {
        if (ec) return nullptr;
        std::string name = entries->path().filename().string();
        names.by_upper.emplace(upper(name), name);  // the first of two spellings wins
    }
    // File times move in clock ticks of a few milliseconds, so a directory changed just now could
    // change again without its time showing it: such a listing is used once and not kept.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const double age = static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
                       static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
    if (age < 0.05) {
        static thread_local DirectoryNames once;
        once = std::move(names);
        return &once;
    }
    if (cache.size() > 256) cache.clear();
    return &(cache[dir.string()] = std::move(names));
}

// The entry of `dir` named `name` without regard to case; an exact match wins, and then its
// lstat is left in `exact` (which is untouched otherwise).
std::optional<std::string> find_entry(const fs::path& dir, const std::string& name,
                                      struct stat* exact = nullptr) {
    struct stat st {};
    if (::lstat((dir / name).c_str(), &st) == 0) {
        if (exact) *exact = st;
        return name;
    }
    const DirectoryNames* names = names_of(dir);
    if (!names) return std::nullopt;
    auto it = names->by_upper.find(upper(name));
    if (it == names->by_upper.end()) return std::nullopt;
    return it->second;
}

}  // namespace

namespace detail {
void note_directory_entry(const fs::path& host, bool exists, bool made_directory) {
    auto& cache = directory_names();
    if (exists && made_directory) {
        // A directory we have just made is known to be empty.
        struct stat made {};
        if (::stat(host.c_str(), &made) == 0 && S_ISDIR(made.st_mode)) {
            DirectoryNames empty;
            empty.changed = made.st_mtim;
            cache[host.string()] = std::move(empty);
        }
    }
    auto it = cache.find(host.parent_path().string());
    if (it == cache.end()) return;
    struct stat st {};
    if (::stat(host.parent_path().c_str(), &st) != 0) {
        cache.erase(it);
        return;
    }
    std::string name = host.filename().string();
    if (exists)
        it->second.by_upper.emplace(upper(name), name);
    else
        it->second.by_upper.erase(upper(name));
    it->second.changed = st.st_mtim;
}
}  // namespace detail

std::string DosPath::text() const {
    std::string out;
    out += static_cast<char>('A' + drive);
    out += ":\\";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i) out += '\\';
        out += components[i];
    }
    return out;
}

std::optional<DosPath> full_dos_path(std::string_view path) {
    auto& m = machine();
    DosPath result;
    result.drive = m.current_drive;
    if (path.size() >= 2 && path[1] == ':') {
        int d = drive_of_letter(path[0]);
        if (d < 0) return std::nullopt;
        result.drive = d;
        path.remove_prefix(2);
    }
    if (path.empty() || !is_separator(path.front()))
        result.components = m.current_dir[result.drive];
    while (!path.empty()) {
        while (!path.empty() && is_separator(path.front())) path.remove_prefix(1);
        std::size_t end = 0;
        while (end < path.size() && !is_separator(path[end])) ++end;
        std::string_view part = path.substr(0, end);
        path.remove_prefix(end);
        // DOS ignores trailing blanks of a name; a host file name never gets them from us.
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!result.components.empty()) result.components.pop_back();  // never above the root
            continue;
        }
        if (part.find_first_not_of('.') == std::string_view::npos) continue;  // "..." and the like
        if (!valid_component(part)) return std::nullopt;
        result.components.emplace_back(part);
    }
    return result;
}

namespace {

// Looks up `path`'s components from `first` on inside `result.host`, which holds the host
// directory of the components before it. False when the starting directory turned out not to be
// one (no entry found in it, and it is no directory).
bool walk_components(const DosPath& path, std::size_t first, detail::HostResolution& result) {
    const fs::path start = result.host;
    // An entry found inside the start proves it a directory; only when none is found need the
    // start itself be looked at.
    bool start_checked = false;
    bool found = true;
    const std::size_t count = path.components.size();
    for (std::size_t i = first; i < count; ++i) {
        const std::string& part = path.components[i];
        if (found) {
            const bool last = i + 1 == count;
            struct stat exact {};
            exact.st_mode = 0;
            if (auto name = find_entry(result.host, part, last ? &exact : nullptr)) {
                result.host /= *name;
                start_checked = true;
                if (last) {
                    result.last_found = true;
                    result.have_last_stat = exact.st_mode != 0;
                    result.last_stat = exact;
                }
                continue;
            }
            found = false;
            result.parent_found = last;
        }
        result.host /= part;
    }
    if (count == first) result.parent_found = true;
    if (!start_checked) {
        std::error_code ec;
        if (!fs::is_directory(start, ec)) return false;
    }
    if (result.last_found) result.parent_found = true;
    return true;
}

}  // namespace

std::optional<detail::HostResolution> detail::resolve_host(const DosPath& path) {
    // A name in the drive's current directory is looked up from where that directory was found
    // when it was made current (a disk copy opens thousands of files in it), as long as it is
    // still there.
    const auto& m = machine();
    const auto& current = m.current_dir[path.drive];
    const std::string& current_host = m.current_host[path.drive];
    if (!current_host.empty() && !current.empty() && path.components.size() > current.size() &&
        std::equal(current.begin(), current.end(), path.components.begin())) {
        HostResolution result;
        result.host = current_host;
        if (walk_components(path, current.size(), result)) return result;
    }
    auto root = drive_root_unchecked(static_cast<char>('A' + path.drive));
    if (!root) return std::nullopt;
    HostResolution result;
    result.host = *root;
    if (!walk_components(path, 0, result)) return std::nullopt;
    return result;
}

std::optional<fs::path> host_path(const DosPath& path) {
    auto resolved = detail::resolve_host(path);
    if (!resolved) return std::nullopt;
    return std::move(resolved->host);
}

std::optional<fs::path> host_path(std::string_view dos_path) {
    auto full = full_dos_path(dos_path);
    if (!full) return std::nullopt;
    return host_path(*full);
}

bool same_existing_file(std::string_view a, std::string_view b) {
    auto host_a = host_path(a);
    auto host_b = host_path(b);
    if (!host_a || !host_b) return false;
    std::error_code ec;
    const bool same = fs::equivalent(*host_a, *host_b, ec);
    return !ec && same;
}

int current_drive() {
    return machine().current_drive;
}

std::string current_directory(int drive) {
    auto& m = machine();
    DosPath p;
    p.drive = drive < 0 ? m.current_drive : drive;
    p.components = m.current_dir[p.drive];
    return p.text();
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    // "NAME." asks for names without an extension.
    if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string_view::npos)
        pattern.remove_suffix(1);
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    auto same = [](char a, char b) {
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        return a == b;
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // "*.*"-style patterns also match a name without a dot, as DOS does.
    if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') return true;
    return p == pattern.size();
}

std::optional<std::vector<DirEntry>> list_directory(std::string_view dos_dir,
                                                    std::string_view pattern) {
    auto host = host_path(dos_dir);
    std::error_code ec;
    if (!host || !fs::is_directory(*host, ec)) return std::nullopt;
    std::vector<DirEntry> entries;
    fs::directory_iterator it(*host, ec), end;
    if (ec) return std::nullopt;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        DirEntry e;
        e.name = it->path().filename().string();
        // A staged file is not there until it is put in place under its own name.
        if (e.name.starts_with(staged_file_prefix)) continue;
        if (!dos_wildcard_match(pattern, e.name)) continue;
        e.is_directory = it->is_directory(ec);
        if (!e.is_directory) {
            auto size = it->file_size(ec);
            e.size = ec ? 0 : static_cast<long>(size);
        }
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        auto ua = upper(a.name), ub = upper(b.name);
        return ua != ub ? ua < ub : a.name < b.name;
    });
    return entries;
}

std::vector<int> existing_drives() {
    std::vector<int> drives;
    for (int d = 0; d < 26; ++d)
        if (drive_root(static_cast<char>('A' + d))) drives.push_back(d);
    return drives;
}

bool select_listing_directory(std::string_view spec, std::string* pattern) {
    std::string text(spec);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::string dir = text, pat = "*.*";
    auto full = full_dos_path(text);
    if (!full) return false;
    auto host = host_path(*full);
    std::error_code ec;
    if (!host || !fs::is_directory(*host, ec)) {
        // The last part is a file pattern; what stands before it is the directory.
        auto cut = text.find_last_of("\\/:");
        if (cut == std::string::npos) {
            dir.clear();
            pat = text;
        } else {
            pat = text.substr(cut + 1);
            dir = text.substr(0, cut + 1);
        }
        if (pat.empty()) pat = "*.*";
    }
    if (!dir.empty()) {
        auto& m = machine();
        const int saved_drive = m.current_drive;
        const auto saved_dirs = m.current_dir;
        const auto saved_hosts = m.current_host;
        // "D:" alone means the current directory of D:, not its root.
        bool ok = dir.size() == 2 && dir[1] == ':' ? drive_root(dir[0]).has_value()
                                                   : DOSCHDIR(dir.c_str()) == 0;
        if (!ok) {
            m.current_drive = saved_drive;
            m.current_dir = saved_dirs;
            m.current_host = saved_hosts;
            return false;
        }
        if (dir.size() == 2 && dir[1] == ':') m.current_drive = drive_of_letter(dir[0]);
    }
    if (pattern) *pattern = pat;
    return true;
}

int GETCURRENTDRIVE() {
    return machine().current_drive;
}

void SETCURRENTDRIVE(int drive) {
    if (drive < 0 || drive >= 26) return;
    if (!drive_root(static_cast<char>('A' + drive))) return;
    machine().current_drive = drive;
}

int DOSCHDIR(const char* path) {
    if (!path) return dos_error::path_not_found;
    std::string_view text(path);
    auto& m = machine();
    if (text.size() >= 2 && text[1] == ':') {
        int d = drive_of_letter(text[0]);
        if (d < 0 || !drive_root(text[0])) return dos_error::invalid_drive;
        m.current_drive = d;
    }
    auto full = full_dos_path(text);
    if (!full) return dos_error::path_not_found;
    auto host = host_path(*full);
    std::error_code ec;
    if (!host || !fs::is_directory(*host, ec)) return dos_error::path_not_found;
    m.current_dir[full->drive] = full->components;
    m.current_host[full->drive] = host->string();
    return 0;
}

int DOSMKDIR(const char* path) {
    if (!path) return dos_error::path_not_found;
    auto full = full_dos_path(path);
    if (!full) return dos_error::path_not_found;
    if (!drive_root(static_cast<char>('A' + full->drive))) return dos_error::invalid_drive;
    if (full->components.empty()) return dos_error::access_denied;  // the root always exists
    auto host = host_path(*full);
    if (!host) return dos_error::invalid_drive;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(*host, ec))) return dos_error::access_denied;
    if (!fs::is_directory(host->parent_path(), ec)) return dos_error::path_not_found;
    if (::mkdir(host->c_str(), 0777) != 0)
        return errno == ENOENT || errno == ENOTDIR ? dos_error::path_not_found
                                                   : dos_error::access_denied;
    detail::note_directory_entry(*host, true, true);
    return 0;
}

}  // namespace kvt
