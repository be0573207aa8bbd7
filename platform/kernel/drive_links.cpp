// Drive mappings kept in the machine: the links under KVT_HOME/dosdevices.
#include <kvt/kernel.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace kvt {

namespace {

fs::path link_of(char letter) {
    const char up = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    if (up < 'A' || up > 'Z') throw PlatformError(std::string("not a drive letter: ") + letter);
    if (up == 'C') throw PlatformError("C: is the machine's own drive (drive_c); it is not mapped");
    return kvt_home() / "dosdevices" / (std::string(1, static_cast<char>(up - 'A' + 'a')) + ":");
}

// Only a link is ever replaced or removed: a real directory in dosdevices/ holds someone's files.
void refuse_non_link(const fs::path& link) {
    std::error_code ec;
    const auto status = fs::symlink_status(link, ec);
    if (fs::exists(status) && !fs::is_symlink(status))
        throw PlatformError(link.string() + " is not a link; it is left as it is");
}

}  // namespace

void map_drive(char letter, const fs::path& host_dir) {
    const fs::path link = link_of(letter);
    std::error_code ec;
    const fs::path target = fs::canonical(host_dir, ec);
    if (ec || !fs::is_directory(target, ec))
        throw PlatformError(host_dir.string() + " is not a directory");
    refuse_non_link(link);
    fs::create_directories(link.parent_path(), ec);
    // A new link beside the old one, renamed over it, so the drive is never missing.
    const fs::path temporary = link.parent_path() / (".new-" + link.filename().string() + "-" +
                                                     std::to_string(::getpid()));
    fs::remove(temporary, ec);
    fs::create_directory_symlink(target, temporary, ec);
    if (!ec) fs::rename(temporary, link, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw PlatformError("cannot make the drive link " + link.string() + ": " + ec.message());
    }
}

void unmap_drive(char letter) {
    const fs::path link = link_of(letter);
    refuse_non_link(link);
    std::error_code ec;
    if (!fs::remove(link, ec) && !ec)
        throw PlatformError(link.filename().string() + " is not mapped in " + kvt_home().string());
    if (ec) throw PlatformError("cannot remove " + link.string() + ": " + ec.message());
}

}  // namespace kvt
