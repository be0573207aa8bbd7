// orbanex: the data manager.
#include <kvt/app.h>
#include <kvt/conversion_ui/data_manager.h>
#include <kvt/program_options.h>
#include <kvt/standins/help_hook_library.h>
#include <kvt/standins/help_viewer.h>
#include <kvtlib1.h>

int main(int argc, char** argv) {
    const kvt::ProgramHelp help{
        "orbanex",
        "The KVT data manager: converts ASCII price files (fixed records or delimited fields;\n"
        "daily, minute and tick data) and Computrac items into price files, and extracts date\n"
        "ranges from price files. It shows its windows in the terminal (or runs headless from a\n"
        "script) and works on the machine under KVT_HOME: the data directory is DataDir of\n"
        "[Interpreter] in C:\\WINDOWS\\KVT.INI. F1 shows help from ORBANEX.HLP.",
        ""};
    // An option answered here ends the program with its status, before any hook is set or
    // run_program is entered.
    if (auto status = kvt::answer_program_options(argc, argv, help)) return *status;
    kvt::conversion_ui::Outside outside;
    outside.help_hook = kvt::standins::help_hook_export;
    // What the program has to say on a console goes to the interpreter support library.
    outside.console_error = [](const char* text) { _PERROR(text); };
    // The text goes through "%s" so that a percent sign in it is printed and not taken as a
    // format.
    outside.console_print = [](const char* text) { _PRINTF("%s", text); };
    // The entry function holds outside by reference, which works because outside lives in main
    // until run_program has returned.
    return kvt::run_program(
        argc, argv,
        {"ORBANEX", kvt::conversion_ui::data_manager_resources(),
         [&](kvt::HINSTANCE instance, kvt::HINSTANCE previous, kvt::LPSTR command_line, int show) {
             // The viewer needs the instance handle, which is first available here, and it is
             // installed before the data manager starts so that help is ready once its windows are
             // up.
             kvt::standins::install_help_viewer(instance);
             return kvt::conversion_ui::data_manager_main(instance, previous, command_line, show,
                                                          outside);
         }});
}
