// kvtsetup: installs, configures, updates and verifies the family's programs.
#include <kvt/app.h>

#include "app/setup_app.h"
#include "progman/progman_server.h"
#include "ui/setup_resources.h"

int main(int argc, char** argv) {
    // The installation makes its program group through Program Manager, started by WinExec.
    kvt::progman::register_progman();
    return kvt::run_program(argc, argv, {"KVTSETUP", kvt::installer::setup_resources(),
                                         kvt::installer::WinMain});
}
