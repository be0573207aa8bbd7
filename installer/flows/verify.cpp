// Verify: are the key files of the installation in place? Each file is looked for in its
// directory row and then along the usual search path, so a copy found anywhere there counts.
#include <kvt/kernel.h>
#include <kvt/wsprintf.h>

#include <kvt/installer_flows/flows.h>
#include <kvt/installer_ui/setup_state.h>

namespace kvt::installer {

const currentstruct currentfiles[7] = {
    {"KVT.INI", 0, 0},     {"vortane.exe", 1, 0},  {"palvert.exe", 1, 0}, {"signal.asc", 1, 0},
    {"orbanex.exe", 1, 0}, {"studylib.dll", 1, 0}, {"feedsig.dll", 0, 0},
};

namespace {

// Makes a directory current as the directory list call does; false when it is not valid.
bool enter_directory(const std::string& dir) {
    return select_listing_directory(dir + "\\*.*");
}

void report(const char* format, std::string_view name) {
    char text[str_limit + 1];
    wsprintf(text, format, name);
    show_message(text);
}

}  // namespace

int do_verify(std::span<const currentstruct> table) {
    char defaultdir[text_limit + 1] = {};
    GetPrivateProfileString("Interpreter", "DefaultDir", "Error", defaultdir, sizeof defaultdir,
                            kvt_ini);
    if (ascii::iequal(defaultdir, "Error")) {
        show_message("Error Finding KVT.INI - No further verification Possible");
        return -1;
    }
    if (!enter_directory(defaultdir)) {
        show_message("Cannot find Vortane default directory as Specified in KVT.INI");
        return -1;
    }

    bool error = false;
    for (const currentstruct& entry : table) {
        if (entry.directory < 0 || entry.directory >= directory_rows ||
            !enter_directory(settings.dirArray[entry.directory]))
            continue;
        const std::string name(entry.name);
        OFSTRUCT of;
        if (OpenFile(name.c_str(), &of, OF_EXIST) == HFILE_ERROR) {
            report("Could not locate file %s", entry.name);
            error = true;
            continue;
        }
        if (entry.size != 0) {
            HFILE file = OpenFile(name.c_str(), &of, OF_READ);
            long length = file == HFILE_ERROR ? -1 : _filelength(file);
            if (length != entry.size) {
                report("Size of File %s Does not Match Version File", entry.name);
                error = true;
            }
            if (file != HFILE_ERROR) _lclose(file);
        }
    }
    if (error) return -1;
    show_message("All Files Verified");
    return 0;
}

}  // namespace kvt::installer
