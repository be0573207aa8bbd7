#include <kvt/installer_flows/install_steps.h>

#include <kvt/kernel.h>
#include <kvt/wsprintf.h>

#include <kvt/installer_ui/dde_client.h>
#include <kvt/installer_ui/setup_state.h>

#include <cstring>

namespace kvt::installer {

namespace {

constexpr const char* signal_drives = "CDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int signal_drive_count = 16;  // C to R
constexpr long password_offset = 5;
constexpr std::size_t password_length = 14;
constexpr std::size_t exe_path_limit = 79;

constexpr const char* group_name = "Vortane";
constexpr const char* szCreateCmd = "[creategroup(\"%s\")]";
constexpr const char* add_item_format = "[additem(\"%s\",\"%s\",%s,0)]";

// The conversation with Program Manager the installation uses; 0 when none is open.
HWND hWndProgman = 0;

std::string signal_path(char drive, const char* name) {
    return std::string(1, drive) + ":\\SIGNAL\\" + name;
}

void take_signal_password(Settings& settings, char drive) {
    OFSTRUCT of;
    HFILE cfg = OpenFile(signal_path(drive, "SIGNAL.CFG").c_str(), &of, OF_READ);
    if (cfg == HFILE_ERROR) return;
    char bytes[password_offset + password_length] = {};
    const UINT got = _lread(cfg, bytes, sizeof bytes);
    _lclose(cfg);
    // A file too short to hold the whole password tells us nothing about it.
    if (got == static_cast<UINT>(HFILE_ERROR) || got < sizeof bytes) return;
    const char* password = bytes + password_offset;
    settings.password.assign(password, strnlen(password, password_length));
}

}  // namespace

void signal_search(Settings& settings) {
    for (int i = 0; i < signal_drive_count; ++i) {
        const char drive = signal_drives[i];
        OFSTRUCT of;
        HFILE hex = OpenFile(signal_path(drive, "SIGNAL.HEX").c_str(), &of, OF_READ);
        if (hex == HFILE_ERROR) continue;
        const long length = _filelength(hex);
        _lclose(hex);
        if (length == signal_v22_length)
            take_signal_password(settings, drive);
        else
            show_message("Warning! Signal Not Version 2.2");
        return;
    }
}

void plan_directories(Settings& settings, bool use_current) {
    auto& dirs = settings.dirArray;
    for (int row = 0; row < directory_rows; ++row) {
        const std::string& dir = dirs[row];
        if (use_current || (dir.size() >= 2 && dir[1] == ':')) continue;
        switch (row) {
            case 2:
            case 5:
                dirs[row] = cut(join_dos_path(dirs[1], "DATA"));
                break;
            case 6:
                dirs[row] = cut(join_dos_path(dirs[1], "SYS"));
                break;
            default:
                dirs[row] = cut(settings.defaultdrive + dir);
                break;
        }
    }
}

const char* feed_library(std::string_view feed) {
    if (ascii::iequal(feed, "KNIGHT")) return "FEEDKNT.DLL";
    if (ascii::iequal(feed, "COMSTOCK")) return "FEEDCMS.DLL";
    if (ascii::iequal(feed, "BONNVL")) return "FEEDBNV.DLL";
    return "FEEDSIG.DLL";  // Signal, and every feed without a library of its own
}

std::vector<GroupItem> group_items(std::string_view product_dir, bool first_install,
                                   bool ini_kept) {
    auto exe = [&](const char* name) {
        return cut(join_dos_path(product_dir, name), exe_path_limit);
    };
    std::vector<GroupItem> items;
    items.push_back({exe("VORTANE.EXE"), "Vortane Charts"});                     // szExe
    if (first_install) items.push_back({exe("PALVERT.EXE"), "Symbol Manager"});  // szExe2
    if (!ini_kept) {
        items.push_back({exe("QNDSETUP.EXE"), "Setup"});        // szExe3
        items.push_back({exe("ORBANEX.EXE"), "Data Manager"});  // szExe4
        items.push_back({exe("TORVILD.EXE"), "CD Manager"});    // szExe5
    }
    return items;
}

std::vector<std::string> group_commands(const std::vector<GroupItem>& items) {
    std::vector<std::string> commands;
    commands.push_back(format_windows(szCreateCmd, group_name));
    for (const auto& item : items)
        commands.push_back(format_windows(add_item_format, item.path, item.title, ""));
    commands.push_back("[ExitProgman(1)]");
    return commands;
}

GroupResult create_program_group(const std::vector<GroupItem>& items) {
    GroupResult result;
    if (!hWndProgman) hWndProgman = ddeInitiate("PROGMAN", "PROGMAN");
    if (!hWndProgman) return result;
    const std::vector<std::string> commands = group_commands(items);
    BringWindowToTop(hWndProgman);
    ShowWindow(hWndProgman, SW_RESTORE);
    EnableWindow(hWndProgman, FALSE);
    result.created = ddeExec(hWndProgman, commands.front().c_str()) != 0;
    EnableWindow(hWndProgman, TRUE);
    // Without its group the items have nowhere to go; Program Manager is still asked to leave.
    for (std::size_t i = 0; result.created && i < items.size(); ++i)
        if (ddeExec(hWndProgman, commands[i + 1].c_str()) == 0)
            result.failed_items.push_back(items[i].title);
    // Program Manager shows the group (writes its menu) once told the client is done; a refusal
    // here means the group is not there to see.
    if (ddeExec(hWndProgman, commands.back().c_str()) == 0) result.created = false;
    // Program Manager ends the conversation by leaving; no terminate of ours is needed.
    hWndProgman = 0;
    dde_forget_server();
    return result;
}

std::string group_items_error_text(const std::vector<std::string>& titles) {
    std::string text = "Installation Complete - Group Items Not Created:";
    for (std::size_t i = 0; i < titles.size(); ++i) text += (i ? ", " : " ") + titles[i];
    return text;
}

}  // namespace kvt::installer
