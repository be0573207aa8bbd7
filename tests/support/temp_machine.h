// A throw-away machine for tests: KVT_HOME in a fresh temporary directory, no drive overrides,
// the kernel reset to read it. Removed again when the test ends.
#pragma once

#include <kvt/kernel.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kvt::test {

class TempMachine {
  public:
    TempMachine() {
        char pattern[] = "/tmp/kvt-test-XXXXXX";
        root_ = ::mkdtemp(pattern);
        ::setenv("KVT_HOME", (root_ / "home").c_str(), 1);
        for (char d = 'A'; d <= 'Z'; ++d) ::unsetenv((std::string("KVT_DRIVE_") + d).c_str());
        ::unsetenv("KVT_PATH");
        ::unsetenv("KVT_WINFLAGS");
        reset_machine();
    }
    ~TempMachine() {
        reset_machine();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempMachine(const TempMachine&) = delete;
    TempMachine& operator=(const TempMachine&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }

    // A host directory under the test's root, made on demand, mapped to `letter`.
    std::filesystem::path map_drive(char letter, const std::string& name) {
        auto dir = root_ / name;
        std::filesystem::create_directories(dir);
        set_drive(letter, dir);
        return dir;
    }

  private:
    std::filesystem::path root_;
};

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Tells a file replaced (by a rename over it) from one left in place.
inline unsigned long inode_of(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned long>(st.st_ino) : 0;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kvt::test
