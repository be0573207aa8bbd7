/*
 * Builds the starting Settings: the constructor supplies the values of a fresh machine, and
 * read_settings replaces them from the profile once its Installed value begins with Y. Each
 * profile read goes through read_key, which caps the length. The three tables share their row
 * numbers with dirArray, so reordering one means reordering the others. Row 1 has to be read
 * before the stale libraries are removed and the default drive is derived, because both steps use
 * it.
 */
#include <kvt/installer_config/settings.h>

#include <kvt/ascii.h>
#include <kvt/kernel.h>

namespace kvt::installer {

const std::array<const char*, directory_rows> dinfoArray = {"Windows",
                                                            "KVT Itself",
                                                            "KVT Data and Realtime Files",
                                                            "Quote Feed Programs",
                                                            "C compiler",
                                                            "KVT System Results",
                                                            "KVT Systems"};
const std::array<const char*, directory_rows> dfileArray = {
    "WINDOWS.LS", "KVT.LS", "DATA.LS", "QUOTE.LS", "C.LS", "RESULTS.LS", "SYSTEMS.LS"};
// Row 0 is empty because read_settings fills it from the platform; the constructor copies from row
// 1 on.
const std::array<const char*, directory_rows> builtinDirs = {
    "", "VORTANE", "VORTANE\\DATA", "VORTANE", "BIN", "VORTANE\\DATA", "VORTANE\\SYS"};

std::string default_signal_password() {
    // An empty setting counts as not given.
    if (const std::string given = run_setting("SIGNAL_DEFAULT_PASSWORD"); !given.empty())
        return cut(given);
    return "27182818284590";
}

std::string cut(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, std::min(text.size(), limit)));
}

std::string join_dos_path(std::string_view dir, std::string_view name) {
    std::string path(dir);
    // Either slash counts as a separator, so none is doubled. An empty `dir` gives a path from the
    // root: DATA becomes \DATA.
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    path += name;
    return path;
}

Settings::Settings() : password(default_signal_password()) {
    for (int row = 1; row < directory_rows; ++row) dirArray[row] = builtinDirs[row];
    // The member initializer has already set the drive, so this gives C:\VORTANE.
    rosdir = defaultdrive + "VORTANE";
}

namespace {

std::string read_key(const char* section, const char* key, const std::string& fallback,
                     std::size_t limit = text_limit) {
    // One extra character holds the terminator. The call returns the length without it, so the
    // resize leaves just the text, at most `limit` characters.
    std::string buffer(limit + 1, '\0');
    int n = GetPrivateProfileString(section, key, fallback.c_str(), buffer.data(),
                                    static_cast<int>(limit + 1), kvt_ini);
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

// A run of "TZ=" prefixes folds to one in the file; the zone is what follows one "TZ=", and a
// value that does not start with "T" falls back to Pacific time. The value is written back only
// when that changes the file (folded, or missing): writing back what was read would undo a time
// zone that another copy of the program saved in between.
void read_time_zone(Settings& s) {
    std::string text = read_key("KVT", "TimeZone", "PST8PDT");
    // For TZ=TZ=EST5EDT `pos` stops at 3: TZ=EST5EDT is written back and the zone is EST5EDT.
    std::size_t pos = 0;
    while (ascii::istarts_with(std::string_view(text).substr(pos), "TZ=TZ=")) pos += 3;
    // A stored PST8PDT looks the same as the fallback, so a second read with an empty fallback
    // tells them apart.
    const bool missing = text == "PST8PDT" && read_key("KVT", "TimeZone", "").empty();
    if (pos > 0 || missing)
        WritePrivateProfileString("KVT", "TimeZone", text.c_str() + pos, kvt_ini);
    // The length test keeps substr from throwing on a text shorter than the prefix, which gives an
    // empty zone.
    if (!text.empty() && text[0] == 'T')
        s.acttimezone = pos + 3 <= text.size() ? text.substr(pos + 3) : std::string();
    else
        s.acttimezone = "PST8PDT";
}

}  // namespace

Settings read_settings() {
    Settings s;
    char windows[61] = {};
    GetWindowsDirectory(windows, sizeof windows - 1);
    s.dirArray[0] = cut(windows);
    s.defaultdrive = "C:\\";

    std::string installed = read_key("KVT", "Installed", "N");
    // Not installed: the constructor's values stand, and nothing in the profile or on the disk is
    // touched.
    if (installed.empty() || installed[0] != 'Y') return s;
    s.installed = 1;

    read_time_zone(s);

    // From here a missing key reads as N, not as the constructor's value.
    s.password = read_key("Comm", "Password", "N");
    s.port = read_key("Comm", "Port", "N");
    s.baud = read_key("Comm", "Baud", "N");
    s.feed = read_key("Comm", "Feed", "N");
    s.rosdir = read_key("Comm", "RosDIR", "N");
    s.satflag = read_key("Comm", "Sat", "N");
    s.channel = read_key("Comm", "Channel", "N");

    // The directory rows pass their current value as the fallback, so a missing key keeps the
    // built-in directory.
    s.dirArray[1] = read_key("Interpreter", "DefaultDir", s.dirArray[1]);
    remove_stale_libraries(s);

    s.dirArray[3] = read_key("Interpreter", "CommDir", s.dirArray[3]);
    s.dirArray[4] = read_key("Interpreter", "CDir", s.dirArray[4]);
    s.dirArray[5] = read_key("Interpreter", "ResultsDir", s.dirArray[5]);
    s.dirArray[6] = read_key("Interpreter", "ProgDir", s.dirArray[6]);
    s.dirArray[2] = read_key("Interpreter", "TradeDir", s.dirArray[2]);

    std::string cdrom = read_key("Interpreter", "CDROM", "N", cd_text_limit);
    s.cdInstalled = !cdrom.empty() && cdrom[0] == 'Y' ? 1 : 0;
    s.cddrive = read_key("Interpreter", "CDDir", "E:", cd_text_limit);

    if (s.dirArray[1].size() >= 2 && s.dirArray[1][1] == ':')
        s.defaultdrive = cut(s.dirArray[1], defaultdrive_limit);
    return s;
}

void remove_stale_libraries(const Settings& s) {
    for (const char* name : {"FEEDSIG.DLL", "COREFNS.DLL", "STUDYLIB.DLL"}) {
        std::string path = join_dos_path(s.dirArray[1], name);
        OFSTRUCT of;
        // OF_EXIST opens and closes the file just to test for it; a missing one returns a negative
        // handle and is skipped.
        if (OpenFile(path.c_str(), &of, OF_EXIST) > 0 && s.dirArray[0] != s.dirArray[1])
            OpenFile(path.c_str(), &of, OF_DELETE);
    }
}

}  // namespace kvt::installer
