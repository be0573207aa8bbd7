/*
 * Lends spare drive letters to host directories and builds DOS names on them. The constructor
 * collects the free letters, directory() hands them out in that order and remembers each by its
 * resolved path, and file() adds the name and checks it by translating it back. The drives are set
 * in the kvt machine itself, not just in the object, which is why the destructor clears them.
 */
#include "host_drives.h"

#include <kvt/kernel.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace kvtprice {

namespace {

bool same_letters(std::string_view a, std::string_view b) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i])) return false;
    return true;
}

}  // namespace

HostDrives::HostDrives() {
    const auto existing = kvt::existing_drives();
    // Drive numbers count from A as 0, so D is 3.
    for (char letter = 'Z'; letter >= 'D'; --letter)
        if (std::find(existing.begin(), existing.end(), letter - 'A') == existing.end())
            free_letters_.push_back(letter);
}

HostDrives::~HostDrives() {
    clear();
}

fs::path HostDrives::key_of(const fs::path& dir) {
    const fs::path given = dir.empty() ? fs::path(".") : dir;
    std::error_code ec;
    // canonical needs an existing directory; a missing one is keyed by its absolute, normalised
    // path instead.
    fs::path key = fs::canonical(given, ec);
    if (!ec) return key;
    key = fs::absolute(given, ec);
    return ec ? given : key.lexically_normal();
}

std::optional<std::string> HostDrives::directory(const fs::path& host_dir) {
    const fs::path key = key_of(host_dir);
    auto it = mapped_.find(key);
    if (it == mapped_.end()) {
        // The count of mappings doubles as the index of the next free letter, which holds because
        // mappings are only dropped all at once, by clear().
        if (mapped_.size() >= free_letters_.size()) return std::nullopt;
        const char letter = free_letters_[mapped_.size()];
        kvt::set_drive(letter, key);
        it = mapped_.emplace(key, letter).first;
    }
    return std::string(1, it->second) + ":\\";
}

std::optional<std::string> HostDrives::file(const fs::path& host_file, bool existing) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(host_file, ec);
    if (ec) return std::nullopt;
    const std::string name = absolute.filename().string();
    auto dir = directory(absolute.parent_path());
    if (!dir || name.empty() || name.find('\\') != std::string::npos) return std::nullopt;
    std::string dos = *dir + name;
    // The DOS name must lead back to this very file (DOS drops trailing blanks, refuses some
    // characters, and matches names without regard to case).
    auto back = kvt::host_path(dos);
    if (!back) return std::nullopt;
    // An existing file must come back in its exact spelling, or a neighbour differing only in case
    // could be taken for it.
    if (existing ? back->filename() != name : !same_letters(back->filename().string(), name))
        return std::nullopt;
    return dos;
}

void HostDrives::clear() {
    for (const auto& [dir, letter] : mapped_) kvt::set_drive(letter, {});
    mapped_.clear();
}

}  // namespace kvtprice
