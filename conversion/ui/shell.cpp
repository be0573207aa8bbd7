#include "shell.h"

#include <kvt/kernel.h>

#include <algorithm>
#include <cstring>

#include "dialogs.h"

namespace kvt::conversion_ui {

namespace {
// Never destroyed at exit: a program ended from inside a dialog (a failed script) must not
// free memory blocks after the kernel that handed them out is gone.
Shell*& shell_slot() {
    static Shell* s = new Shell;
    return s;
}

void put_text(std::string_view text) {
    auto& s = shell();
    std::size_t n = std::min(text.size(), text_size - 1);
    std::memcpy(s.text, text.data(), n);
    s.text[n] = '\0';
}

// [Interpreter] KEY of KVT.INI, at most 59 characters; the directory text itself is the default.
std::string read_directory_key(const char* key) {
    auto& s = shell();
    char value[max_directory + 1];
    GetPrivateProfileString("Interpreter", key, s.directory.c_str(), value, sizeof value,
                            "KVT.INI");
    s.directory = value;
    return s.directory;
}
}  // namespace

Shell& shell() {
    return *shell_slot();
}
void reset_shell() {
    delete shell_slot();
    shell_slot() = new Shell;
}

HWND frame_window() {
    return shell().frame ? shell().frame->hWnd() : 0;
}

void show_message(int number) {
    auto& s = shell();
    LoadString(s.instance, static_cast<UINT>(number), s.text, static_cast<int>(text_size - 1));
    s.messages->debugText(s.text).display();
}

void show_help(UINT number) {
    auto& s = shell();
    UINT context = number;
    if (number == cmd::select_file) context = help::file_selection;
    if (number == cmd::define_conversion) context = help::define_conversion;
    if (number == cmd::run_conversion) context = help::run_conversion;
    if (context == 0) return;
    if (s.help_mode && frame_window())  // help mode ends here, and its cursor with it
        SetCursor(GetClassWord(frame_window(), GCW_HCURSOR));
    s.help_mode = false;
    // The help file lies in the default directory; the next conversion step makes the data
    // directory current again before it opens anything.
    std::string dir = read_directory_key("DefaultDir");
    select_listing_directory(dir + "\\*.*");
    if (context == help::index)
        WinHelp(frame_window(), "ORBANEX.HLP", HELP_INDEX, 0);
    else
        WinHelp(frame_window(), "ORBANEX.HLP", HELP_CONTEXT, context);
}

std::string data_directory() {
    return read_directory_key("DataDir");
}

bool ask_yes_no(std::string_view prompt) {
    put_text(prompt);
    show_dialog("YESNO", YESNODLG);
    return shell().answer_yes;
}

bool select_files(const char* filter) {
    auto& s = shell();
    s.open.pattern = std::string(filter).substr(0, 13);
    s.help_context = help::file_selection;
    int result = show_dialog("Open", OPENDLG);
    s.help_context = help::index;
    return result == 1;
}

void register_dialog(HWND dialog) {
    shell().help_hook.CreateInstance(GetCurrentTask(), dialog);
}

bool dialog_help_message(HWND dialog, UINT message) {
    auto& s = shell();
    if (message == WM_DESTROY) {
        s.help_hook.DeleteInstance(GetCurrentTask(), dialog);
        return true;
    }
    if (s.f1_help != 0 && message == s.f1_help) {
        show_help(s.help_context);
        return true;
    }
    return false;
}

int show_dialog(const char* name, DLGPROC procedure) {
    return DialogBox(shell().instance, name, frame_window(), std::move(procedure));
}

conversion::RunOperations run_operations() {
    conversion::RunOperations ops;
    ops.data_directory = [] { return data_directory(); };
    ops.ask_yes_no = [](std::string_view prompt) { return ask_yes_no(prompt); };
    ops.show_message = [](int number) { show_message(number); };
    ops.file_finished = [](const conversion::FileReport& report) {
        auto& out = shell().outside;
        if (!out.console_print) return;
        std::string line = report.input + " -> " + (report.output.empty() ? "-" : report.output) +
                           ": " + std::to_string(report.bytes_written) + " bytes\n";
        out.console_print(line.c_str());
    };
    return ops;
}

}  // namespace kvt::conversion_ui
