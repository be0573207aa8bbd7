// The setup program's settings: what it reads from KVT.INI at start, edits in its dialogs and
// writes back through the four writers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kvt {
class ProfileBatch;
}

namespace kvt::installer {

// Directory and name texts of the family are at most 59 characters; the CD-ROM keys at most 9.
constexpr std::size_t text_limit = 59;
constexpr std::size_t cd_text_limit = 9;
constexpr std::size_t defaultdrive_limit = 3;

// The profile every setting lives in, in the Windows directory.
constexpr const char* kvt_ini = "KVT.INI";

// The password the Signal feed is set up with until the user gives another. It is the feed's
// factory setting, not a secret of ours; KVT_SIGNAL_DEFAULT_PASSWORD replaces it.
std::string default_signal_password();

// The seven rows of the directory table.
constexpr int directory_rows = 7;
extern const std::array<const char*, directory_rows> dinfoArray;   // descriptions
extern const std::array<const char*, directory_rows> dfileArray;   // list file base names
extern const std::array<const char*, directory_rows> builtinDirs;  // rows 1-6 carry no drive

struct Settings {
    std::string feed = "SIGNAL";
    std::string password;
    std::string port = "1";
    std::string baud = "9600";
    std::string satflag = "N";
    std::string channel = "/U003,";
    std::string rosdir;
    std::string acttimezone = "PST8PDT";
    int cdInstalled = 0;
    std::string cddrive;
    std::string defaultdrive = "C:\\";
    int installed = 0;
    std::array<std::string, directory_rows> dirArray;

    // Which groups of settings a Setup or an installation answered.
    bool hasChangedDir = false;
    bool hasChangedComm = false;
    bool hasChangedTime = false;
    bool hasChangedRom = false;

    Settings();  // the values of a machine where the family is not installed
};

// Cuts a text to `limit` characters, as a fixed buffer of limit + 1 would hold it.
std::string cut(std::string_view text, std::size_t limit = text_limit);

// The start-up reading: row 0 from the platform, then everything KVT.INI holds (and, when it
// says installed, the time zone repair and the removal of stale library copies).
Settings read_settings();

// Deletes FEEDSIG.DLL, COREFNS.DLL and STUDYLIB.DLL from the row-1 directory unless that
// directory is the Windows directory.
void remove_stale_libraries(const Settings& settings);

// The four writers.
void do_cinit(const Settings& settings);
void do_dinit(const Settings& settings);
void do_tinit(const Settings& settings);
void do_rominit(Settings& settings);  // also cuts `cddrive` to its letter and colon

// "Save and Exit": each writer whose group changed, in the order dinit, cinit, tinit, rominit,
// as one profile batch. Nothing when every file was written; else what to tell the user (the
// files then stay as they were before).
std::optional<std::string> save_changed_settings(Settings& settings);

// What the user is told when a profile batch could not be committed.
std::string write_failure_text(const ProfileBatch& batch);

// `dir` and `name` with one backslash between them: D:\VORTANE\ and DATA give D:\VORTANE\DATA.
std::string join_dos_path(std::string_view dir, std::string_view name);

}  // namespace kvt::installer
