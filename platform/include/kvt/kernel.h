// The kernel: drives and DOS paths, files, global memory, profile files and machine facts.
//
// The programs above the platform speak DOS paths ("C:\VORTANE\DATA\IBM.TXT") and Windows
// calls; this is where those meet the host. Each drive letter maps to a host directory, and no
// DOS path can leave the host directory of its drive.
#pragma once

#include <kvt/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

// A problem of the host that the platform cannot work around (a KVT_HOME that cannot be made,
// a drive link that points nowhere). The message names the host path.
class PlatformError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// ---- The machine ---------------------------------------------------------------------------

// Reads KVT_HOME, KVT_DRIVE_<LETTER> and KVT_PATH afresh and forgets every open file, current
// directory and drive mapping made at run time. Programs call it once at start; tests call it
// after changing the environment.
void reset_machine();

// Creates what is missing of the default machine under KVT_HOME: dosdevices/, drive_c/ with
// WINDOWS, the link c:, the directories C:\VORTANE and C:\VORTANE\DATA and a KVT.INI that names
// them. Never changes an existing file; does nothing to a C: given by KVT_DRIVE_C.
// Throws PlatformError naming the path that could not be made.
void ensure_default_machine();

// The host directory of KVT_HOME ($XDG_DATA_HOME/kvt, or ~/.local/share/kvt).
std::filesystem::path kvt_home();

// Maps drive `letter` (either case) to a host directory for the rest of the run, as a disk put
// into a drive. An empty path removes the mapping.
void set_drive(char letter, const std::filesystem::path& host_dir);

// The host directory of a drive, if it is mapped and its link leads somewhere.
std::optional<std::filesystem::path> drive_root(char letter);

// Keeps drive `letter` mapped to `host_dir` in the machine, from one run to the next: the link
// dosdevices/<letter>: under KVT_HOME, to the directory's absolute path (an existing link of
// that drive is replaced). C: is the machine's own drive and is not mapped this way.
// unmap_drive removes such a link. Both throw PlatformError saying what is wrong.
void map_drive(char letter, const std::filesystem::path& host_dir);
void unmap_drive(char letter);

// The DOS directory used as "the program's directory" in the OpenFile search (empty: none).
void set_program_directory(std::string dos_dir);

// ---- DOS paths -----------------------------------------------------------------------------

struct DosPath {
    int drive = 2;                        // 0 for A:
    std::vector<std::string> components;  // from the drive's root, `.` and `..` folded away
    std::string text() const;             // "C:\VORTANE\DATA"
};

// Makes an absolute DOS path of `path` against the current drive and its current directory.
// Returns nothing for a path that is not valid (an empty name, a bad drive letter).
std::optional<DosPath> full_dos_path(std::string_view path);

// The host path for a DOS path: each existing component found without regard to letter case
// (an exact match first), a missing component kept as written. Nothing when the drive does not
// exist.
std::optional<std::filesystem::path> host_path(const DosPath& path);
std::optional<std::filesystem::path> host_path(std::string_view dos_path);
// True when two DOS names lead to the same existing host file (two drive letters may lead to
// one directory, so the host files themselves are compared).
bool same_existing_file(std::string_view a, std::string_view b);

int current_drive();  // 0 for A:
// The current directory of `drive` (the current drive when -1), as "C:\VORTANE".
std::string current_directory(int drive = -1);

struct DirEntry {
    std::string name;  // as it is on the host
    bool is_directory = false;
    long size = 0;
};
// The entries of the DOS directory `dos_dir` whose names match the DOS wildcard `pattern`
// ("*.DAT", "IBM?.TXT"; matched without regard to case), sorted by name. Nothing when the
// directory does not exist.
std::optional<std::vector<DirEntry>> list_directory(std::string_view dos_dir,
                                                    std::string_view pattern = "*.*");
// The drives that exist, 0 for A:.
std::vector<int> existing_drives();
// True when `name` matches the DOS wildcard `pattern`, without regard to case.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// Makes the directory of a listing spec current, as the directory list calls do: "C:\DIR\*.DAT"
// selects C:\DIR with the pattern "*.DAT"; a spec naming a directory selects it with "*.*"; a bare
// pattern keeps the current directory. Returns false (and changes nothing) when the directory or
// drive is not valid. `pattern` receives the file pattern when given.
bool select_listing_directory(std::string_view spec, std::string* pattern = nullptr);

// DOS services; drive numbers count 0 for A:.
int GETCURRENTDRIVE();
void SETCURRENTDRIVE(int drive);
int DOSCHDIR(const char* path);  // 0, or a DOS error code
int DOSMKDIR(const char* path);  // 0, or a DOS extended error code

namespace dos_error {
constexpr int file_not_found = 2;
constexpr int path_not_found = 3;
constexpr int access_denied = 5;
constexpr int invalid_drive = 15;
}  // namespace dos_error

// ---- Files ---------------------------------------------------------------------------------

constexpr HFILE HFILE_ERROR = -1;

constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_COMPAT = 0x0000;
constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_SHARE_DENY_READ = 0x0030;
constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
constexpr UINT OF_PARSE = 0x0100;
constexpr UINT OF_DELETE = 0x0200;
constexpr UINT OF_VERIFY = 0x0400;
constexpr UINT OF_CANCEL = 0x0800;
constexpr UINT OF_CREATE = 0x1000;
constexpr UINT OF_PROMPT = 0x2000;
constexpr UINT OF_EXIST = 0x4000;
constexpr UINT OF_REOPEN = 0x8000;
// Ours: with OF_READ, refuse a name that is a symbolic link or is reached through one below its
// drive's root (files that come from outside, such as a disk unpacked from an archive).
constexpr UINT OF_NO_LINKS = 0x0004;

struct OFSTRUCT {
    BYTE cBytes = sizeof(OFSTRUCT);
    BYTE fFixedDisk = 1;
    WORD nErrCode = 0;          // DOS error code of a failed call
    char szPathName[128] = {};  // the full DOS path of the file found or made
};

// Opens, creates, tests or deletes a file. Returns a handle, or HFILE_ERROR. With OF_EXIST and
// OF_DELETE the file is closed again at once (OF_EXIST returns a positive number when found).
// A bare name with OF_EXIST is searched for in the current directory, the Windows
// directory, the program's directory and each directory of KVT_PATH (DOS directories separated
// by ';').
HFILE OpenFile(const char* name, OFSTRUCT* of, UINT mode);
UINT _lread(HFILE file, void* buffer, UINT count);         // bytes read, or (UINT)HFILE_ERROR
UINT _lwrite(HFILE file, const void* buffer, UINT count);  // bytes written, or (UINT)HFILE_ERROR
long _llseek(HFILE file, long offset, int origin);         // new position, or -1
HFILE _lclose(HFILE file);                                 // 0, or HFILE_ERROR
long _filelength(HFILE file);                              // length of an open file, or -1

// Moves at most `count` bytes from the position of `from` to the position of `to` inside the
// host kernel (copy_file_range), advancing both. The bytes moved; 0 when nothing was moved,
// because `from` is at its end or because the host cannot copy between these two files, so the
// caller copies the rest through a buffer; HFILE_ERROR when reading or writing failed.
long copy_file_bytes(HFILE from, HFILE to, long count);

// For work spread over threads (file_access.cpp): a read at a given offset that leaves the file
// position alone, so several threads may read one open file at once; the length of a regular
// file, or -1 for anything else (a pipe, a device); the processors this process may run on.
UINT read_file_at(HFILE file, void* buffer, UINT count, unsigned long long offset);
long long regular_file_length(HFILE file);
unsigned available_processors();

// ---- Global memory -------------------------------------------------------------------------

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;  // every block can be handed to another window here
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);  // 0 on failure
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // 0 on success
DWORD GlobalSize(HGLOBAL block);

namespace testing {
// Makes the next `count` GlobalAlloc calls fail, as on a machine out of memory.
void fail_next_global_allocs(int count = 1);
// How many global blocks are allocated now (tests check that an operation releases its block).
int live_global_blocks();
// Makes the next read (_lread or copy_file_bytes) that would pass byte `offset` of its file fail
// there with an I/O error, as a damaged disk does; the bytes before it are read.
void fail_read_at(long offset);
}  // namespace testing

// ---- Profiles ------------------------------------------------------------------------------

// A bare file name lives in the Windows directory; anything else is a DOS path.
int GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                            char* buffer, int size, const char* file);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);
BOOL WriteProfileString(const char* section, const char* key, const char* value);

// Every write replaces the file whole and at once (a reader or a killed writer sees the old
// file or the new one), under a lock that makes concurrent writers take turns, and leaves the
// file readable by its owner only. A symbolic link stays a link; its target is replaced.

// A group of profile writes that lands as one. While a batch is open, the write calls above
// change nothing on disk (the read calls see them); commit() then replaces each file written
// once, with exactly the bytes the same writes would have left one by one. A batch dropped
// without commit() leaves every file as it was. One batch at a time.
class ProfileBatch {
  public:
    ProfileBatch();
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

    // True when every file was written. Otherwise the first file that could not be written
    // (named as the writes named it) and the host's reason; it and the files after it stay as
    // they were. The batch is closed either way.
    bool commit();
    const std::string& failed_file() const { return failed_file_; }
    const std::string& reason() const { return reason_; }

    struct State;

  private:
    std::unique_ptr<State> state_;
    std::string failed_file_;
    std::string reason_;
};

// ---- Machine facts -------------------------------------------------------------------------

constexpr DWORD WF_PMODE = 0x0001;
constexpr DWORD WF_CPU286 = 0x0002;
constexpr DWORD WF_CPU386 = 0x0004;
constexpr DWORD WF_CPU486 = 0x0008;
constexpr DWORD WF_STANDARD = 0x0010;
constexpr DWORD WF_ENHANCED = 0x0020;

// Protected mode, enhanced mode, a 486; KVT_WINFLAGS (a number) replaces it.
DWORD GetWinFlags();
UINT GetWindowsDirectory(char* buffer, UINT size);  // "C:\WINDOWS"
// A setting of the run from the host environment: the value of KVT_<name> (run_setting
// ("SIGNAL_DEFAULT_PASSWORD") reads KVT_SIGNAL_DEFAULT_PASSWORD), empty when it is not set. The
// layers above the platform read their settings only through it.
std::string run_setting(std::string_view name);
constexpr const char* windows_directory = "C:\\WINDOWS";

// MessageBeep makes no sound here; the count lets tests see that a beep was asked for.
void MessageBeep(UINT type);
int beep_count();

// ---- Program instances ---------------------------------------------------------------------

// One running copy of a program: the lock that marks it as running lasts as long as the object.
class InstanceLock {
  public:
    InstanceLock() = default;
    InstanceLock(InstanceLock&&) noexcept;
    InstanceLock& operator=(InstanceLock&&) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    int number() const { return number_; }             // 1 for the first running copy
    bool has_previous() const { return number_ > 1; }  // another copy runs already
  private:
    friend InstanceLock acquire_instance(std::string_view program);
    int fd_ = -1;
    int number_ = 0;
};

// Takes the lowest free instance number of `program` among the copies running on this machine,
// by lock files under KVT_HOME/run that the system releases when a process ends.
InstanceLock acquire_instance(std::string_view program);

}  // namespace kvt
