// kvtsetup: installs, configures, updates and verifies the family's programs.
#include <kvt/app.h>
#include <kvt/program_options.h>

#include <kvt/installer_ui/setup_resources.h>
#include <kvt/progman/progman_server.h>
#include "setup_app.h"

// Sets up the process and hands it to the installer's WinMain. Program options are answered first
// and may end the program there; otherwise Program Manager is registered, and then run_program
// gets the resources and the entry function.
int main(int argc, char** argv) {
    const kvt::ProgramHelp help{
        "kvtsetup",
        "The KVT setup program: installs the family from numbered disks (a disk is a drive\n"
        "mapped to a directory, KVT_DRIVE_A=DIR or kvtmachine map), applies update disks, sets\n"
        "up the quote feed, CD-ROM drive, directories and time zone, verifies an installation\n"
        "and writes KVT.INI in C:\\WINDOWS. The installation makes a program group in the\n"
        "desktop's applications menu.",
        "  KVT_PROGMAN     off: there is no Program Manager, so no program group is made\n"
        "  KVT_SIGNAL_DEFAULT_PASSWORD  the Signal feed's factory password\n"};
    // A status here becomes the exit code, so such a call registers nothing and never reaches
    // WinMain or its frame window.
    if (auto status = kvt::answer_program_options(argc, argv, help)) return *status;
    // The installation makes its program group through Program Manager, started by WinExec.
    kvt::progman::register_progman();
    return kvt::run_program(
        argc, argv, {"KVTSETUP", kvt::installer::setup_resources(), kvt::installer::WinMain});
}
