// Files put in place whole: written under a temporary name beside their final name and renamed
// over it when they are complete.
//
// Until commit() the final name keeps whatever it held, so an interrupted writer costs no good
// file: it leaves at most its temporary, ".kvt-staged.<final name>.<6 characters>", in the same
// directory. A live writer holds a lock on its temporary; remove_stale_staged_files() removes
// only the temporaries whose writer has gone (a process killed with SIGKILL), so two writers of
// one directory never take each other's. Two writers of one final name each put a whole file in
// place; the last rename wins.
//
//     kvt::StagedFile out("C:\\VORTANE\\DATA\\IBM_____.D01");
//     if (!out.is_open()) return report(out.error());
//     _lwrite(out.handle(), bytes, count);   // as many writes as needed
//     if (!out.commit()) return report_write_failure();  // the old file is still there
//     // An object destroyed without commit() removes its temporary (discard()).
#pragma once

#include <kvt/kernel.h>
#include <kvt/replacement_file.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kvt {

// How every staged temporary's name begins; directory listings leave such names out.
inline constexpr std::string_view staged_file_prefix = ".kvt-staged.";

enum class StagedFileError {
    none,
    invalid_path,        // not a valid DOS path, or its drive or directory does not exist
    not_a_regular_file,  // the final name is held by a directory, FIFO, device or socket
    cannot_create,       // the temporary cannot be made (no permission, no room)
};

class StagedFile {
  public:
    StagedFile() = default;
    // Makes the temporary for the DOS path `final_name` and opens it for writing. With
    // `permissions` the file gets exactly those bits (0644, 0755 for a program, 0600 for a
    // private file); without, what a file made directly would get (0666 less the umask).
    // A final name that is a link is replaced by the new file, not written through; with
    // `LinkAtName::write_through` (a settings file the user keeps elsewhere by a link) the link
    // stays and the file it leads to is replaced, by a temporary in that file's directory.
    enum class LinkAtName { replace, write_through };
    explicit StagedFile(std::string_view final_name,
                        std::optional<unsigned> permissions = std::nullopt,
                        LinkAtName link = LinkAtName::replace);
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool is_open() const { return handle_ != HFILE_ERROR; }
    StagedFileError error() const { return error_; }
    // The handle for _lwrite, _llseek and _filelength; commit() or discard() closes it.
    HFILE handle() const { return handle_; }

    // Closes the temporary and renames it over the final name. False when either failed (a
    // write the file system refused late): the temporary is then removed and the final name is
    // as it was. The file is not forced to the disk: that protects against a process that
    // dies, not against the machine losing power before the file system has written it.
    bool commit();
    // Closes and removes the temporary; the final name is left as it was.
    void discard();

  private:
    HFILE handle_ = HFILE_ERROR;
    StagedFileError error_ = StagedFileError::none;
    host::ReplacementFile temporary_;
    std::filesystem::path final_;
};

// Removes the temporaries in the DOS directory `dos_directory` that no live writer holds.
// Returns how many were removed.
int remove_stale_staged_files(std::string_view dos_directory);

}  // namespace kvt
