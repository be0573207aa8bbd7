// The data manager's program-wide state, and the routines every part of the shell shares:
// messages by string number, the help dispatch, the three operations of a conversion run.
//
// Dialogs talk to their callers through this state only: a prompt goes in through `text`, the
// answers come back in the definition, `text`, `answer_value` and the dates.
#pragma once

#include <kvt/conversion/conversion_run.h>
#include <kvt/conversion/global_block.h>
#include <kvt/conversion_ui/data_manager.h>
#include <kvt/user.h>

#include <cstdint>
#include <memory>
#include <string>

#include <kvt/winsupport/frmwin.h>
#include <kvt/winsupport/help_hook.h>
#include <kvt/winsupport/test_mess.h>

namespace kvt::conversion_ui {

namespace help {
constexpr UINT index = 20000;
constexpr UINT ascii_type = 20010;
constexpr UINT define_conversion = 20040;
constexpr UINT delimited = 20050;
constexpr UINT fixed_records = 20060;
constexpr UINT run_conversion = 20100;
constexpr UINT file_selection = 20110;
}  // namespace help

namespace cmd {
constexpr UINT select_file = 100;
constexpr UINT exit = 105;
constexpr UINT define_conversion = 20001;
constexpr UINT run_conversion = 20003;
constexpr UINT select_from_existing = 20100;
constexpr UINT change_delimiter = 20200;
constexpr UINT help_index = 20501;
}  // namespace cmd

// Beyond the engine's messages: the file selection kept only the first 100 names.
constexpr int message_first_names_kept = 20;

constexpr std::size_t text_size = 256;
constexpr std::size_t max_directory = 59;
constexpr int max_answer = 19;  // QSTRING keeps this many characters
constexpr int max_date_text = 7;

// What the file selection dialog works with (its pattern, default extension, where it lists).
struct OpenDialogState {
    std::string directory;  // the directory text the dialog lists, ending in "\"
    std::string pattern = "*.*";
    std::string default_extension = ".prg";
    int selection_count = 0;  // in: the most names wanted; out: the index of the last name
    std::string started_in;   // the directory the dialog was opened on
    std::string listed;       // the directory listed when the names were accepted
};

struct Shell {
    HINSTANCE instance = 0;
    Outside outside;
    std::unique_ptr<winsupport::TestMess> messages;
    winsupport::Frmwin* frame = nullptr;
    winsupport::HelpHook help_hook;

    char text[text_size] = {};
    std::string directory;  // from KVT.INI before each use; keeps its value when the key is missing
    UINT help_context = help::index;
    bool help_mode = false;
    HCURSOR help_cursor = 0;
    UINT f1_help = 0;
    HACCEL accelerators = 0;

    conversion::GlobalBlock name_block;
    OpenDialogState open;
    conversion::ConversionDefinition definition;
    conversion::FileSelection selection;
    conversion::RecordBuffers buffers;
    std::unique_ptr<conversion::ConversionRun> run;

    std::uint16_t answer_value = 0;  // INITVAL
    bool answer_yes = false;         // YESNO
    std::string start_text, stop_text;
};

// The one shell of the running program. Made by data_manager_main, reset by reset_shell.
Shell& shell();
void reset_shell();

HWND frame_window();

void show_message(int number);
// Shows the help of a command number or a help context.
void show_help(UINT number);
// DataDir of [Interpreter] in KVT.INI into the directory text (which it keeps when the key is
// missing); returns it.
std::string data_directory();
bool ask_yes_no(std::string_view prompt);
// The file selection dialog with `filter`, under help context 20110; true when confirmed.
bool select_files(const char* filter);

// The help hook side of every dialog procedure: registration on WM_INITDIALOG (the caller goes
// on with its own set-up), unregistration on WM_DESTROY and "F1_Help". True when `message` was
// one of the last two and is handled.
bool dialog_help_message(HWND dialog, UINT message);
void register_dialog(HWND dialog);

// The modal dialog `name` owned by the frame window; its result.
int show_dialog(const char* name, DLGPROC procedure);

// The command handler the frame passes messages to.
LRESULT command(UINT message, WPARAM command_number);

// The run's operations over this shell.
conversion::RunOperations run_operations();

}  // namespace kvt::conversion_ui
