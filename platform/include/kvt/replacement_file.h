// A host file replaced whole: the new bytes go into a temporary beside it, which is renamed over
// it once complete, so a reader or a killed writer sees the old file or the new one, never a
// part. Host paths, for the platform's own use: the profiles, staged files (staged_file.h) and
// the Program Manager stand-in's desktop files are all written through it.
//
// The writer holds an exclusive advisory lock on its temporary from its making to its rename, so
// remove_stale_temporaries() can tell a temporary that a killed writer left (its lock is free)
// from one being written at this moment, in this process or another.
//
//     kvt::host::ReplacementFile temp(target.parent_path(), ".NAME.");
//     int error = temp.error();
//     if (!error) error = temp.write_all(bytes);
//     if (!error) error = temp.commit(target);  // on failure the temporary is gone, target as it
//     was
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string_view>

namespace kvt::host {

class ReplacementFile {
  public:
    ReplacementFile() = default;
    // Makes "<directory>/<prefix><6 letters or digits>", created with `create_mode` less the
    // umask, open for writing and locked. error() is the errno when none could be made.
    ReplacementFile(const std::filesystem::path& directory, std::string_view prefix,
                    mode_t create_mode);
    ~ReplacementFile();
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&& other) noexcept;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    int error() const { return error_; }
    int descriptor() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Each returns 0 or the errno; the temporary stays until commit() or discard().
    int set_mode(mode_t mode);              // exactly these bits, whatever the umask
    int write_all(std::string_view bytes);  // EIO for a write that moved nothing
    int sync();                             // forced to the disk

    // Closes the temporary (a file system that writes late reports a failed write only here),
    // keeping its lock in a second descriptor until the rename, so that no sweep takes it
    // before it has its final name. On failure the temporary is removed.
    int close_keeping_lock();
    // Renames the closed temporary over `final_path` and lets the lock go. On failure the
    // temporary is removed and `final_path` is as it was.
    int rename_over(const std::filesystem::path& final_path);
    // Both of the above.
    int commit(const std::filesystem::path& final_path);

    // Removes the temporary and closes it; a no-op once committed or discarded.
    void discard();
    // discard() for a temporary whose descriptor was closed by its user.
    void discard_closed();

  private:
    void release();

    int fd_ = -1;
    int lock_fd_ = -1;
    int error_ = 0;
    std::filesystem::path path_;
};

// Removes the regular files in `directory` whose names `is_temporary` accepts and whose lock no
// writer holds (their writer was killed), calling `removed` with each. Returns how many went.
int remove_stale_temporaries(const std::filesystem::path& directory,
                             const std::function<bool(std::string_view)>& is_temporary,
                             const std::function<void(const std::filesystem::path&)>& removed = {});

}  // namespace kvt::host
