// Host directories as DOS drives, so the engine's DOS names reach files given by host paths.
//
// Each directory gets a spare drive letter (from Z: down, skipping the drives the machine
// has); a file becomes "LETTER:\name". The mappings end with the object.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvtprice {

class HostDrives {
  public:
    HostDrives();
    ~HostDrives();
    HostDrives(const HostDrives&) = delete;
    HostDrives& operator=(const HostDrives&) = delete;

    // How many directories can be mapped at once.
    std::size_t capacity() const { return free_letters_.size(); }

    // The DOS directory ("Z:\") of a host directory, mapping it if it is not yet; nothing when
    // every spare letter is taken.
    std::optional<std::string> directory(const std::filesystem::path& host_dir);
    // The DOS name of a host file, mapping its directory; nothing when the file's name cannot be
    // written as a DOS name that leads back to it. A file yet to be made (`existing` false) is
    // only checked for a name DOS can write: it may well name an existing file in another
    // letter case, which is then the file it means.
    std::optional<std::string> file(const std::filesystem::path& host_file, bool existing = true);

    void clear();

    // A directory in the form the mappings are keyed by (absolute, with links resolved).
    static std::filesystem::path key_of(const std::filesystem::path& dir);

  private:
    std::vector<char> free_letters_;
    std::map<std::filesystem::path, char> mapped_;
};

}  // namespace kvtprice
