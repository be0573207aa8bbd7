// Profile calls over files in the Windows directory (or at a DOS path).
#include "machine_state.h"
#include "profile_store.h"
#include "profile_text.h"

#include <cstring>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace kvt {
namespace {

// "APP.INI" is looked for in the Windows directory, while a name with a slash, backslash or colon
// is taken as a path of its own. A null or empty name has no path.
std::optional<fs::path> profile_host_path(const char* file) {
    if (!file || !*file) return std::nullopt;
    std::string_view name(file);
    if (name.find_first_of("\\/:") == std::string_view::npos)
        return host_path(std::string(windows_directory) + "\\" + std::string(name));
    return host_path(name);
}

// One write of a profile, as a batch keeps it until its commit.
struct ProfileEdit {
    // The kind decides which fields count: removing a key ignores the value, and removing a
    // section ignores the key as well.
    enum class Kind { set, remove_key, remove_section } kind;
    std::string section, key, value;

    void apply_to(detail::ProfileText& text) const {
        switch (kind) {
            case Kind::set:
                text.set(section, key, value);
                break;
            case Kind::remove_key:
                text.remove_key(section, key);
                break;
            case Kind::remove_section:
                text.remove_section(section);
                break;
        }
    }
};

struct PendingFile {
    std::string name;  // as the first write named it
    // Writes are grouped by this path; the name above serves only to report a failure.
    fs::path path;
    std::vector<ProfileEdit> edits;
};

// Edits are replayed in the order they were made, so for one key the last counts: setting it and
// then removing it leaves it out.
std::string edited(const std::string& bytes, const std::vector<ProfileEdit>& edits) {
    detail::ProfileText text(bytes);
    for (const auto& e : edits) e.apply_to(text);
    return text.bytes();
}

}  // namespace

struct ProfileBatch::State {
    std::vector<PendingFile> files;

    // The pointer leads into the vector, so adding another file may invalidate it.
    PendingFile* find(const fs::path& path) {
        for (auto& f : files)
            if (f.path == path) return &f;
        return nullptr;
    }
};

namespace {

// Does not own the state. It is set by the batch's constructor and cleared by its commit or
// destructor.
ProfileBatch::State* open_batch = nullptr;

// Pending edits are laid over what is on disk, so a read sees the writes of the open batch before
// they are committed. A file that cannot be found or read counts as empty.
detail::ProfileText load(const char* file) {
    auto path = profile_host_path(file);
    if (!path) return {};
    detail::ProfileText text(detail::read_profile_bytes(*path));
    if (open_batch)
        if (const PendingFile* pending = open_batch->find(*path))
            for (const auto& e : pending->edits) e.apply_to(text);
    return text;
}

// A line break inside a name or value would start a new line of the file and so smuggle in
// keys of its own: such text ends at the break.
std::string_view one_line(const char* text) {
    std::string_view s(text ? text : "");
    return s.substr(0, s.find_first_of("\r\n"));
}

int copy_out(std::string_view value, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // The file may hold NUL bytes; cutting there keeps the returned length equal to what strlen
    // finds in the buffer.
    value = value.substr(0, value.find('\0'));
    // One byte is kept for the NUL: "hello" with size 4 is stored as "hel" and returns 3.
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
        // Two bytes are reserved, for this name's NUL and the list's. "AB" and "CD" fit in 7 bytes
        // and return 6; in 6 bytes there is room for one letter, so the list is "AB" and "C" and
        // the result is 4.
        if (pos + static_cast<int>(n.size()) + 2 > size) {
            int room = size - 2 - pos;
            if (room > 0) {
                std::memcpy(buffer + pos, n.data(), static_cast<std::size_t>(room));
                pos += room;
                buffer[pos++] = '\0';
            }
            // In bounds even when no room was left, since a name that fitted leaves pos at size -
            // 1 at most.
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
    // The value is a view into `text`, which therefore has to live until the copy. A key that is
    // present but empty gives an empty string, not the default.
    auto value = text.get(section, key);
    return copy_out(value ? *value : std::string_view(fallback), buffer, size);
}

// A null key removes the whole section, and a null value removes the key.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
    if (!section) return FALSE;
    auto path = profile_host_path(file);
    if (!path) return FALSE;
    std::error_code ec;
    // A profile may be new, but its directory must exist. Checking here lets a batched write fail
    // at once as well.
    if (!fs::is_directory(path->parent_path(), ec)) return FALSE;
    ProfileEdit edit{ProfileEdit::Kind::set, std::string(one_line(section)), "", ""};
    if (!key) {
        edit.kind = ProfileEdit::Kind::remove_section;
    } else {
        edit.key = one_line(key);
        if (!value)
            edit.kind = ProfileEdit::Kind::remove_key;
        else
            edit.value = one_line(value);
    }
    if (open_batch) {
        PendingFile* pending = open_batch->find(*path);
        if (!pending) pending = &open_batch->files.emplace_back(PendingFile{file, *path, {}});
        pending->edits.push_back(std::move(edit));
        // Inside a batch TRUE means only that the edit was queued; an error in writing the file
        // shows up at commit.
        return TRUE;
    }
    const std::vector<ProfileEdit> edits{std::move(edit)};
    // The edit is applied to bytes read under the profile's lock, so changes another writer made
    // just before are kept.
    const int error = detail::edit_profile_file(
        *path, [&](const std::string& bytes) { return edited(bytes, edits); });
    return error == 0 ? TRUE : FALSE;
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}

ProfileBatch::ProfileBatch() : state_(std::make_unique<State>()) {
    // A throwing constructor runs no destructor, so the batch that is already open stays
    // registered.
    if (open_batch) throw std::logic_error("a profile batch is open already");
    open_batch = state_.get();
}

ProfileBatch::~ProfileBatch() {
    // After a commit another batch may have been opened, so only our own registration is cleared.
    // Edits never committed are dropped.
    if (open_batch == state_.get()) open_batch = nullptr;
}

bool ProfileBatch::commit() {
    // Closed before anything is written, so from here on profile writes go straight to their
    // files. The edits are taken out too: a second commit has nothing to do and returns true.
    if (open_batch == state_.get()) open_batch = nullptr;
    std::vector<PendingFile> files = std::move(state_->files);
    state_->files.clear();
    for (const PendingFile& f : files) {
        const int error = detail::edit_profile_file(
            f.path, [&](const std::string& bytes) { return edited(bytes, f.edits); });
        // Files are replaced one by one, not as a whole: if the second of three fails, the first
        // stays written and the third is untouched. The remaining edits are gone, so a retry has
        // to make them again.
        if (error != 0) {
            failed_file_ = f.name;
            reason_ = std::generic_category().message(error);
            return false;
        }
    }
    return true;
}

}  // namespace kvt
